import { css } from 'lit';

// Written for the popover's engine (Chromium 102): no nesting, no color-mix(), no :has().

/** The pages' buttons: `.primary` (filled) and `.ghost` (a muted background under the pointer). */
export const buttonStyles = css`
  button {
    font: inherit;
    color: inherit;
    -webkit-user-select: none;
    user-select: none;
  }
  .primary,
  .ghost {
    display: inline-flex;
    align-items: center;
    justify-content: center;
    gap: 8px;
    box-sizing: border-box;
    width: 100%;
    height: 36px;
    padding: 8px 16px;
    border: none;
    border-radius: calc(var(--radius) - 2px);
    font-size: 14px;
    font-weight: 500;
    line-height: 20px;
    white-space: nowrap;
    cursor: default;
    outline: none;
    transition: background-color 0.15s, opacity 0.15s;
  }
  .primary {
    background: var(--primary);
    color: var(--primary-foreground);
  }
  .primary:hover:not(:disabled) {
    opacity: 0.9;
  }
  .ghost {
    background: transparent;
    color: var(--foreground);
  }
  .ghost:hover:not(:disabled) {
    background: var(--muted);
  }
  .primary:focus-visible,
  .ghost:focus-visible {
    box-shadow: 0 0 0 3px var(--ring);
  }
  .primary:disabled,
  .ghost:disabled {
    opacity: 0.5;
    pointer-events: none;
  }
  .glyph {
    flex: none;
  }
`;
