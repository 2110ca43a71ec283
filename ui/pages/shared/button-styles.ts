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
    outline: 2px solid var(--ring);
    outline-offset: 2px;
  }
  /* Muted, but its text and outline still read (4.5:1 and 3:1). */
  .primary:disabled,
  .ghost:disabled {
    background: var(--muted);
    color: var(--muted-foreground);
    box-shadow: inset 0 0 0 1px var(--input);
    pointer-events: none;
  }
  .glyph {
    flex: none;
  }
`;
