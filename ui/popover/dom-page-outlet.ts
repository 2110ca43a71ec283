import type { PageElement, PageServices } from '../pages/page-services';
import { NavigationError, type PageOutlet } from './router';

/** The view side of the router: the page element inside the root view. */
export class DomPageOutlet implements PageOutlet {
  constructor(
    private readonly container: Element,
    private readonly services: PageServices,
  ) {}

  show(tag: string): void {
    if (!customElements.get(tag)) throw new NavigationError(`The page <${tag}> is not defined`);
    const page = document.createElement(tag) as PageElement;
    // Before it is connected, so the page can read its services when it first renders.
    page.services = this.services;
    this.container.replaceChildren(page);
  }
}
