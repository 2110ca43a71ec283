/** Ends a subscription to a host event. */
export type Unlisten = () => void;
