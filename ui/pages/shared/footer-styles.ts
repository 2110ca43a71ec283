import { css } from 'lit';

/**
 * The band under a page that holds its main button: the popover's full width (the page's side
 * margins are cancelled) with 16 pixels of inner spacing; the theme's grid colour in dark mode.
 */
export const footerStyles = css`
  .footer {
    margin: 0 -16px;
    padding: 16px;
    background: var(--background);
  }
  :host-context(.dark) .footer {
    /* The grid colour arrives with the system colours; until then the card colour stands in. */
    background: var(--apple-grid-color, var(--card));
  }
`;
