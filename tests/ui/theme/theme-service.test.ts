import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useHostTransport } from '../../../ui/host/transport/calls';
import type { ThemeColors } from '../../../ui/shared/theme/theme-colors';
import { ThemeService } from '../../../ui/controller/theme-service';
import { FakeHost, Rejection } from '../fakes/fake-host';
import { themeColors } from './theme-colors-fixture';
import { hostError } from '../support/host-error-matcher';

const settle = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

let host: FakeHost;
let service: ThemeService | undefined;

beforeEach(() => {
  host = new FakeHost();
  useHostTransport(host);
});

afterEach(() => {
  service?.dispose();
  service = undefined;
  vi.restoreAllMocks();
});

const background = (s: ThemeService) => new Map(s.variables.value).get('--background');

describe('ThemeService', () => {
  it('asks the host once and then follows theme-changed', async () => {
    host.handle('theme', () => themeColors(236));
    service = new ThemeService();
    expect(service.variables.value).toEqual([]);
    await settle();
    expect(host.callsTo('theme')).toHaveLength(1);
    expect(background(service)).toBe('hsla(0deg, 0%, 93%, 1.00)');
    expect(service.dark.value).toBe(false);

    host.emit('theme-changed', themeColors(30));
    expect(background(service)).toBe('hsla(0deg, 0%, 12%, 1.00)');
    expect(service.dark.value).toBe(true);
  });

  it('keeps an event that arrived before the start-up answer', async () => {
    let answer!: (colors: ThemeColors) => void;
    host.handle('theme', () => new Promise<ThemeColors>((resolve) => (answer = resolve)));
    service = new ThemeService();
    await settle();
    host.emit('theme-changed', themeColors(30));
    answer(themeColors(236));
    await settle();
    expect(service.dark.value).toBe(true);
  });

  it('sets nothing when the query fails, until the first theme-changed', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    host.handle('theme', () => {
      throw new Rejection('not available');
    });
    service = new ThemeService();
    await settle();
    expect(service.variables.value).toEqual([]);
    expect(service.dark.value).toBeUndefined();
    expect(error).toHaveBeenCalledWith('Error fetching theme:', hostError('not available'));
    host.emit('theme-changed', themeColors(236));
    expect(service.variables.value).toHaveLength(17 + 39);
  });

  it('stops following events once disposed', async () => {
    host.handle('theme', () => themeColors(236));
    service = new ThemeService();
    await settle();
    service.dispose();
    host.emit('theme-changed', themeColors(30));
    expect(service.dark.value).toBe(false);
  });
});
