import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';

export interface NativeScan {
  coldMs: number;
  cachedMs: number;
  /** 500 desktop entries with their icons, past the cache. */
  entriesColdMs: number;
  /** are_apps_running of 20 watched entries against 500 stand-in processes. */
  entriesCheckMs: number;
  /** The same against this machine's own processes. */
  entriesCheckHereMs: number;
}

interface BenchmarkRun {
  name: string;
  aggregate_name?: string;
  real_time: number;
  time_unit: string;
}

const toMs: Record<string, number> = { ns: 1e-6, us: 1e-3, ms: 1, s: 1000 };

/**
 * The services benchmark's scans of 1,000 bundles and 500 desktop entries and its running checks
 * of watched entries, medians of its repetitions.
 */
export function nativeScan(binary: string): NativeScan | undefined {
  if (!existsSync(binary)) return undefined;
  const output = execFileSync(
    binary,
    [
      '--benchmark_filter=Scan|Entries',
      '--benchmark_repetitions=5',
      '--benchmark_report_aggregates_only=true',
      '--benchmark_format=json',
    ],
    { encoding: 'utf8', maxBuffer: 16 * 1024 * 1024 },
  );
  const runs = (JSON.parse(output) as { benchmarks: BenchmarkRun[] }).benchmarks;
  const medianOf = (prefix: string) => {
    const run = runs.find((r) => r.name.startsWith(prefix) && r.aggregate_name === 'median');
    return run ? run.real_time * (toMs[run.time_unit] ?? Number.NaN) : Number.NaN;
  };
  return {
    coldMs: medianOf('BM_ScanColdThousandBundles'),
    cachedMs: medianOf('BM_ScanCachedThousandBundles'),
    entriesColdMs: medianOf('BM_ScanColdFiveHundredEntries'),
    entriesCheckMs: medianOf('BM_AreAppsRunningTwentyEntriesFiveHundredProcesses'),
    entriesCheckHereMs: medianOf('BM_AreAppsRunningTwentyEntriesThisMachine'),
  };
}
