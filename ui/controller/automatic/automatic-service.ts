import {
  automatic,
  onAutomaticFacts,
  type AutomaticFacts,
  type AutomaticReason,
} from '../../host/automatic';
import type { BatteryState } from '../../host/battery';
import { notice } from '../../host/notice';
import type { Translator } from '../../i18n/translator';
import { holdBackStarts, type AwakeControl } from '../app-watcher/app-watcher-service';
import { failureText } from '../caffeinate/awake-failure';
import {
  derived,
  reaction,
  reactive,
  untracked,
  type Dispose,
  type ReadonlyReactive,
  whenTurnsTrue,
} from '../reactive';
import type { SettingsStore } from '../settings/settings-store';
import { NO_FACTS, validFacts } from './automatic-facts';
import { AutomaticRule, type SetHold } from './automatic-rule';

/** After playback pauses or stops, the media hold stays this long. */
export const MEDIA_GRACE_MS = 5000;

export interface AutomaticDependencies {
  readonly settings: SettingsStore;
  readonly battery: { readonly state: ReadonlyReactive<BatteryState> };
  readonly locale: { readonly translator: Translator };
  /** What the app watcher would drive without this service. */
  readonly watcherControl: AwakeControl;
}

/**
 * Keeps the computer awake by itself while the person's rules say so: while media plays, while
 * the active window is full screen. The host reports the facts and keeps the holds (beside the
 * commands', apart from the person's run, which these never start, change or end); this service
 * applies the settings and "Only on mains power" to them. On battery with that setting, nothing
 * automatic holds (the watched apps' runs included: `watcherControl` holds their starts back and
 * a running one ends), with a notice; back on mains, the rules hold again by themselves.
 */
export class AutomaticService {
  private readonly current = reactive<AutomaticFacts>(NO_FACTS);
  readonly facts: ReadonlyReactive<AutomaticFacts> = derived(() => this.current.value);
  private readonly heldReasons = reactive<readonly AutomaticReason[]>([]);
  /** The automatic holds the host confirmed, media first. */
  readonly held: ReadonlyReactive<readonly AutomaticReason[]> = derived(
    () => this.heldReasons.value,
  );
  /** On battery with "Only on mains power": nothing automatic may hold. */
  readonly heldBack: ReadonlyReactive<boolean>;
  /** The awake state as the app watcher drives it, its starts held back while `heldBack`. */
  readonly watcherControl: AwakeControl;
  /** Settles once the host has told the facts (or could not). */
  readonly ready: Promise<void>;
  private readonly rules: Record<AutomaticReason, AutomaticRule>;
  private readonly teardown: Dispose[] = [];
  private heardEvent = false;

  constructor(private readonly deps: AutomaticDependencies) {
    const { settings, battery, watcherControl } = deps;
    const setHold: SetHold = (reason, held) => automatic.hold(reason, held);
    const rule = (reason: AutomaticReason, graceMs: number) =>
      new AutomaticRule(reason, setHold, graceMs, () => this.publishHeld());
    this.rules = { media: rule('media', MEDIA_GRACE_MS), fullScreen: rule('fullScreen', 0) };
    this.heldBack = derived(() => {
      const { available, onBattery } = battery.state.value;
      return settings.value.value.onlyOnMainsPower && available && onBattery;
    });

    this.teardown.push(
      onAutomaticFacts((facts) => {
        this.heardEvent = true;
        this.current.value = validFacts(facts);
      }),
    );
    this.ready = automatic.facts().then(
      (facts) => {
        // An event is newer than the answer to a query that was still on its way.
        if (!this.heardEvent) this.current.value = validFacts(facts);
      },
      (error: unknown) =>
        console.error(`Failed to read what the automatic rules watch: ${failureText(error)}`),
    );

    // The host watches only for the rules that are on (it starts with none).
    let watching = { media: false, fullScreen: false };
    this.teardown.push(
      reaction(() => {
        const { whileMediaPlays: media, whileFullScreen: fullScreen } = settings.value.value;
        if (media === watching.media && fullScreen === watching.fullScreen) return;
        watching = { media, fullScreen };
        untracked(() => {
          automatic
            .watch(media, fullScreen)
            .catch((error: unknown) =>
              console.error(`Failed to start or end a watch: ${failureText(error)}`),
            );
        });
      }),
    );

    const follow = (reason: AutomaticReason, enabled: () => boolean, fact: () => boolean) =>
      reaction(() => {
        const allowed = enabled() && !this.heldBack.value;
        const wanted = allowed && fact();
        untracked(() => this.rules[reason].want(wanted, !allowed));
      });
    this.teardown.push(
      follow(
        'media',
        () => settings.value.value.whileMediaPlays,
        () => this.current.value.media.playing,
      ),
      follow(
        'fullScreen',
        () => settings.value.value.whileFullScreen,
        () => this.current.value.fullScreen.active,
      ),
    );

    this.teardown.push(whenTurnsTrue(this.heldBack, () => void this.stopForBattery()));

    this.watcherControl = holdBackStarts(watcherControl, this.heldBack, () =>
      this.stopForBattery(),
    );
  }

  dispose(): void {
    for (const end of this.teardown.splice(0).reverse()) end();
    this.rules.media.dispose();
    this.rules.fullScreen.dispose();
  }

  private publishHeld(): void {
    const reasons = (['media', 'fullScreen'] as const).filter((reason) => this.rules[reason].held);
    this.heldReasons.value = reasons;
  }

  // The rules give back their holds through their reactions; the watched apps' run ends here.
  private async stopForBattery(): Promise<void> {
    const { settings, watcherControl, locale } = this.deps;
    const automaticHeld = this.heldReasons.peek().length > 0;
    const watcherRun =
      settings.value.peek().appsToWatch.length > 0 && watcherControl.running.peek();
    if (!automaticHeld && !watcherRun) return;
    if (watcherRun) {
      try {
        await watcherControl.stop();
      } catch (error) {
        console.error(`Failed to stop the watched apps' run on battery: ${failureText(error)}`);
      }
    }
    const { translator } = locale;
    try {
      await notice.show(
        translator.translate('menu.automatic.onBattery.title'),
        translator.translate('menu.automatic.onBattery.body'),
      );
    } catch (error) {
      console.error(`Failed to show a notice: ${failureText(error)}`);
    }
  }
}
