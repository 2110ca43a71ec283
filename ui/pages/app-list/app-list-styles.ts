import { css } from 'lit';

export const ROW_HEIGHT = 32;
export const LIST_HEIGHT = 400;
/** Space above the first row and below the last. */
export const LIST_PADDING = 16;

export const appListStyles = css`
  :host {
    display: block;
    padding: 0 16px;
  }
  .list {
    box-sizing: border-box;
    height: ${LIST_HEIGHT}px;
    margin: 0 -16px;
    overflow-x: hidden;
    overflow-y: auto;
    overscroll-behavior: contain;
  }
  .list::-webkit-scrollbar {
    width: 8px;
  }
  .list::-webkit-scrollbar-thumb {
    border: 2px solid transparent;
    border-radius: 4px;
    background: var(--border) padding-box;
  }
  .rows {
    padding-top: ${LIST_PADDING}px;
  }
  .row {
    display: flex;
    align-items: center;
    box-sizing: border-box;
    height: ${ROW_HEIGHT}px;
    margin: 0 8px;
    padding: 4px 16px 4px 8px;
    border-radius: calc(var(--radius) - 4px);
    cursor: pointer;
  }
  /* Only the background changes: the label keeps its full contrast. */
  .row:hover {
    background: var(--secondary);
  }
  .icon {
    position: relative;
    flex: none;
    width: 24px;
    height: 24px;
    margin-right: 8px;
  }
  .icon img {
    display: block;
    width: 24px;
    height: 24px;
  }
  .placeholder {
    display: flex;
    align-items: center;
    justify-content: center;
    width: 24px;
    height: 24px;
    border-radius: 4px;
    background: var(--muted);
    color: var(--muted-foreground);
  }
  .status {
    flex: none;
    margin-left: 8px;
    font-size: 12px;
    line-height: 16px;
    white-space: nowrap;
    color: var(--muted-foreground);
  }
  .status.running {
    color: var(--foreground);
    font-weight: 600;
  }
  .name {
    flex: 1;
    min-width: 0;
    overflow: hidden;
    font-size: 14px;
    line-height: 20px;
    white-space: nowrap;
    text-overflow: ellipsis;
  }
  .row input {
    flex: none;
    width: 16px;
    height: 16px;
    margin: 0 0 0 8px;
    accent-color: var(--primary);
    cursor: pointer;
  }
  .row input:focus-visible {
    outline: 2px solid var(--ring);
    outline-offset: 1px;
  }
  .filter {
    padding-top: 16px;
  }
  .filter input {
    box-sizing: border-box;
    width: 100%;
    height: 32px;
    padding: 4px 8px;
    border: 1px solid var(--border);
    border-radius: calc(var(--radius) - 4px);
    background: transparent;
    color: var(--foreground);
    font: inherit;
    font-size: 14px;
    outline: none;
  }
  .filter input:focus-visible {
    box-shadow: 0 0 0 3px var(--ring);
  }
  .warning {
    margin: 0 0 12px;
    font-size: 13px;
    line-height: 18px;
    color: var(--foreground);
  }
  .message {
    margin: 0;
    padding: 24px 0;
    color: var(--muted-foreground);
    font-size: 14px;
    line-height: 20px;
    text-align: center;
  }
  .list .message {
    padding: 16px 0 0;
  }
`;
