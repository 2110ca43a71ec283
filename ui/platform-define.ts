/** The Vite `define` that tells the UI which system it was built for ("linux", "darwin"). */
export function platformDefine(): Record<string, string> {
  const platform = (process.env['KELO_PLATFORM'] ?? process.platform).toLowerCase();
  return { __KELO_PLATFORM__: JSON.stringify(platform) };
}
