/** The same in every language: the publisher's name is not translated. */
export const COPYRIGHT = '© {{year}} Kelo Software';
