/*
 * Runs the media watch on a private bus against real player processes and checks what its summary
 * settles on. Each Player is a child process that takes one command per line and answers "ok" when
 * it is done, so a test knows that a signal was sent before it waits for the effect. The watch
 * reports later, through the event loop, which is why expectations sit inside spinUntil. Tests
 * that start the player first cover what the watch has to ask for; those that start it later cover
 * what it learns from signals. The last test puts AutomaticWatch on top and checks when it opens a
 * watch at all.
 */
#include "automatic/automatic_watch.h"
#include "automatic/dbus_media_watch.h"
#include "private_bus.h"
#include "spin_until.h"

#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QVariantMap>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kelo {
namespace {

using testing::PrivateBus;

// A kelo-fake-player on the test's bus, told what to play through its standard input.
class Player {
public:
    // Starts the program and blocks until it prints "ready" or fails to. The constructor does not
    // report a failure, so a test asserts ready() before it relies on the player.
    Player(const PrivateBus& bus, const QString& name, const QString& status,
           const QStringList& options = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child takes its session bus from this variable, so it joins the private bus and not
        // the one of the desktop running the tests.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        process_.setProcessEnvironment(env);
        // Error output goes straight to the test's own, while standard output stays readable here
        // for the answers.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(KELO_FAKE_PLAYER), QStringList{name, status} + options);
        ready_ = awaitLine("ready");
    }
    ~Player() {
        // Killed and waited for, because a QProcess must not be destroyed while its program runs.
        // The death also drops the player's names from the bus.
        process_.kill();
        process_.waitForFinished(3000);
    }

    bool ready() const { return ready_; }
    // Sends a command and waits until the player has signalled what it asks.
    bool tell(const QString& command) {
        // One command at a time: the next "ok" read is taken as the answer to this one. False
        // means the program ended or stayed silent for ten seconds.
        process_.write((command + QLatin1Char('\n')).toUtf8());
        return awaitLine("ok");
    }
    // How often the player was asked for its Identity so far; -1 when it did not say.
    int identityAsked() {
        process_.write("asked\n");
        QByteArray said;
        if (!awaitLine("ok", &said) || !said.startsWith("asked "))
            return -1;
        // The line before "ok" is like "asked 3"; the prefix is six characters long, so the rest
        // is "3".
        return said.mid(6).trimmed().toInt();
    }
    // Ends the player in the middle of a test. The destructor does the same again later, which
    // does nothing to a process that has ended.
    void quit() {
        process_.kill();
        process_.waitForFinished(3000);
    }

private:
    // Reads up to `line`; `before` gets the line before it.
    bool awaitLine(const char* line, QByteArray* before = nullptr) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            // Lines already buffered are looked for first, since waiting for new data would not
            // report them.
            if (process_.canReadLine() || process_.waitForReadyRead(100)) {
                while (process_.canReadLine()) {
                    const QByteArray read = process_.readLine().trimmed();
                    if (read == line)
                        return true;
                    // Overwritten by each line that does not match, so it ends up with the last
                    // one before the match.
                    if (before)
                        *before = read;
                }
            }
            // Checked only after the output has been read, so a last line printed just before the
            // program ended is still found.
            if (process_.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }

    QProcess process_;
    bool ready_ = false;
};

class DBusMediaWatchTest : public ::testing::Test {
protected:
    // Each watch gets the fixture's counter attached. The closure points to the fixture, and the
    // tests keep their watch in a local variable, so it goes before the counter does.
    std::unique_ptr<DBusMediaWatch> watch() {
        auto made = std::make_unique<DBusMediaWatch>(bus_.connect(QStringLiteral("watch")));
        QObject::connect(made.get(), &DBusMediaWatch::changed, [this] { ++told_; });
        return made;
    }
    static bool playing(const DBusMediaWatch& w) { return w.summary().playing; }

    PrivateBus bus_;
    // How often a watch has said that something changed; the flood tests compare it before and
    // after.
    int told_ = 0;
};

// The player is already playing when the watch starts and sends no signal for it, so the first
// summary has to come from asking.
TEST_F(DBusMediaWatchTest, SeesAPlayerThatPlaysAlreadyAndFollowsItsStatus) {
    Player vlc(bus_, QStringLiteral("vlc.instance77"), QStringLiteral("Playing"));
    ASSERT_TRUE(vlc.ready());
    const auto w = watch();
    ASSERT_TRUE(spinUntil([&] { return playing(*w); }));
    // No Identity was given, so the label is the bus name without its instance suffix.
    EXPECT_EQ(w->summary().players, std::vector<std::string>{"vlc"});

    ASSERT_TRUE(vlc.tell(QStringLiteral("Paused")));
    EXPECT_TRUE(spinUntil([&] { return !playing(*w); }));
    ASSERT_TRUE(vlc.tell(QStringLiteral("Playing")));
    EXPECT_TRUE(spinUntil([&] { return playing(*w); }));
    ASSERT_TRUE(vlc.tell(QStringLiteral("Stopped")));
    EXPECT_TRUE(spinUntil([&] { return !playing(*w); }));
}

TEST_F(DBusMediaWatchTest, FollowsPlayersThatComeAndGo) {
    const auto w = watch();
    {
        Player mpv(bus_, QStringLiteral("mpv"), QStringLiteral("Playing"));
        ASSERT_TRUE(mpv.ready());
        ASSERT_TRUE(spinUntil([&] { return playing(*w); }));
        // This one joins paused and starts later, so its second state comes by a signal, not by
        // the first question.
        Player paused(bus_, QStringLiteral("rhythmbox"), QStringLiteral("Paused"));
        ASSERT_TRUE(paused.ready());
        ASSERT_TRUE(paused.tell(QStringLiteral("Playing")));
        ASSERT_TRUE(spinUntil([&] { return w->summary().players.size() == 2; }));
        EXPECT_EQ(w->summary().players, (std::vector<std::string>{"mpv", "rhythmbox"}));
        // A player that dies without a word leaves the bus; only its name's end tells.
        mpv.quit();
        ASSERT_TRUE(spinUntil(
            [&] { return w->summary().players == std::vector<std::string>{"rhythmbox"}; }));
    }
    // The scope has ended and the remaining player was killed with it, so nothing is left that
    // plays.
    EXPECT_TRUE(spinUntil([&] { return !playing(*w); }));
}

TEST_F(DBusMediaWatchTest, NamesEachPlayerByItsIdentityOrElseByItsBusName) {
    struct Case {
        const char* name;
        QStringList options;
        std::string shown;
    };
    // Named in the order of their bus names, as the summary lists them.
    const std::vector<Case> cases = {
        {"blank.instance3", {QStringLiteral("--identity= \t ")}, "blank"},
        {"chromium.instance12345", {QStringLiteral("--identity=Chromium")}, "Chromium"},
        {"hostile",
         {QString::fromUtf8("--identity=\u202E\u200BLecteur\x01\nmultim\u00e9dia " +
                            std::string(100, 'x'))},
         "Lecteur multim\u00e9dia " + std::string(20, 'x') + "\u2026"},
        {"numbered", {QStringLiteral("--identity-number")}, "numbered"},
        {"plain.instance_1_52", {}, "plain"},
    };
    // Held by pointer, because a QProcess can be neither copied nor moved when the vector grows.
    std::vector<std::unique_ptr<Player>> players;
    for (const Case& c : cases) {
        players.push_back(std::make_unique<Player>(bus_, QString::fromUtf8(c.name),
                                                   QStringLiteral("Playing"), c.options));
        ASSERT_TRUE(players.back()->ready()) << c.name;
    }
    std::vector<std::string> expected;
    for (const Case& c : cases)
        expected.push_back(c.shown);
    // Made after all players are ready, so the watch finds the whole set at once.
    const auto w = watch();
    EXPECT_TRUE(spinUntil([&] { return w->summary().players == expected; }))
        << ::testing::PrintToString(w->summary().players);
}

// Both windows have their own bus name and process; only the Identity they share makes them one
// entry.
TEST_F(DBusMediaWatchTest, TwoWindowsOfOnePlayerAreNamedOnce) {
    Player one(bus_, QStringLiteral("chromium.instance1"), QStringLiteral("Playing"),
               {QStringLiteral("--identity=Chromium")});
    Player two(bus_, QStringLiteral("chromium.instance2"), QStringLiteral("Playing"),
               {QStringLiteral("--identity=Chromium")});
    Player vlc(bus_, QStringLiteral("vlc"), QStringLiteral("Playing"),
               {QStringLiteral("--identity=VLC media player")});
    ASSERT_TRUE(one.ready() && two.ready() && vlc.ready());
    const auto w = watch();
    EXPECT_TRUE(spinUntil([&] {
        return w->summary() == MediaSummary{true, {"Chromium", "VLC media player"}, 0};
    }));
    // One window pausing leaves the other's name.
    ASSERT_TRUE(one.tell(QStringLiteral("Paused")));
    ASSERT_TRUE(vlc.tell(QStringLiteral("Paused")));
    EXPECT_TRUE(
        spinUntil([&] { return w->summary().players == std::vector<std::string>{"Chromium"}; }));
}

TEST_F(DBusMediaWatchTest, FollowsAnIdentityThatChanges) {
    Player firefox(bus_, QStringLiteral("firefox.instance_1_42"), QStringLiteral("Playing"),
                   {QStringLiteral("--identity=Mozilla Firefox")});
    ASSERT_TRUE(firefox.ready());
    const auto w = watch();
    const auto named = [&](const std::string& name) {
        return spinUntil([&] { return w->summary().players == std::vector<std::string>{name}; });
    };
    ASSERT_TRUE(named("Mozilla Firefox"));
    // Sent with the signal, or only said to have changed: the watch asks again.
    ASSERT_TRUE(firefox.tell(QStringLiteral("identity Firefox Nightly")));
    EXPECT_TRUE(named("Firefox Nightly"));
    ASSERT_TRUE(firefox.tell(QStringLiteral("identity-invalidated Firefox Developer Edition")));
    EXPECT_TRUE(named("Firefox Developer Edition"));
    // Emptied, and hostile: the bus name again, and a clean line.
    ASSERT_TRUE(firefox.tell(QStringLiteral("identity ")));
    EXPECT_TRUE(named("firefox"));
    // The two direction marks are dropped, and the tab and the space after them shrink to a single
    // space: "evil tab".
    ASSERT_TRUE(firefox.tell(QString::fromUtf8("identity \u202Eevil\u2066\t tab")));
    EXPECT_TRUE(named("evil tab"));
}

// A slow answer must cost only the player that owes it. If the questions shared one queue without
// regard to the connection, the forty silent names would keep VLC waiting.
TEST_F(DBusMediaWatchTest, APlayerThatNeverAnswersHoldsUpNoOther) {
    // More names than questions may wait at once, all on one connection that answers none.
    Player hung(bus_, QStringLiteral("hung"), QStringLiteral("Playing"),
                {QStringLiteral("--silent"), QStringLiteral("--names=40")});
    ASSERT_TRUE(hung.ready());
    Player vlc(bus_, QStringLiteral("vlc"), QStringLiteral("Playing"),
               {QStringLiteral("--identity=VLC media player")});
    ASSERT_TRUE(vlc.ready());
    // Started before the watch, so the time includes its own start and first questions.
    QElapsedTimer clock;
    clock.start();
    const auto w = watch();
    // The hung names have appeared but given no status, so they do not count as playing and VLC
    // stands alone.
    ASSERT_TRUE(spinUntil(
        [&] { return w->summary().players == std::vector<std::string>{"VLC media player"}; }));
    // Answered before any question to the hung player could give up.
    EXPECT_LT(clock.elapsed(), 3000);
    // What the hung player signals still counts, by its bus name.
    ASSERT_TRUE(hung.tell(QStringLiteral("Playing")));
    EXPECT_TRUE(spinUntil([&] {
        return w->summary().players.size() == MediaPlayers::kMaxNamed &&
               w->summary().players.front() == "hung0";
    }));
    EXPECT_TRUE(playing(*w));
}

TEST_F(DBusMediaWatchTest, AFloodOfSignalsIsToldAFewTimesAndEndsRight) {
    Player flood(bus_, QStringLiteral("flood"), QStringLiteral("Playing"));
    ASSERT_TRUE(flood.ready());
    const auto w = watch();
    ASSERT_TRUE(spinUntil([&] { return playing(*w); }));
    // The first report of the player is already counted, so only what the flood adds is measured.
    const int before = told_;
    ASSERT_TRUE(flood.tell(QStringLiteral("flood 2000")));
    // Whatever the flood showed meanwhile, the watch settles on the player's own status.
    spinUntil([] { return false; }, 3 * DBusMediaWatch::kCoalesceMs);
    EXPECT_TRUE(playing(*w));
    // Two thousand signals may cause at most eight reports, because changes close together are
    // gathered into one.
    EXPECT_LE(told_ - before, 8);
}

// An invalidated Identity makes the watch ask the player, so without a limit each signal of the
// flood would cost a call over the bus.
TEST_F(DBusMediaWatchTest, AFloodOfIdentityChangesAsksAFewTimes) {
    Player flood(bus_, QStringLiteral("flood"), QStringLiteral("Playing"),
                 {QStringLiteral("--identity=Before")});
    ASSERT_TRUE(flood.ready());
    const auto w = watch();
    ASSERT_TRUE(
        spinUntil([&] { return w->summary().players == std::vector<std::string>{"Before"}; }));
    ASSERT_TRUE(flood.tell(QStringLiteral("identity-invalidated After")));
    ASSERT_TRUE(flood.tell(QStringLiteral("invalidate-flood 2000")));
    EXPECT_TRUE(
        spinUntil([&] { return w->summary().players == std::vector<std::string>{"After"}; }));
    spinUntil([] { return false; }, 3 * DBusMediaWatch::kCoalesceMs);
    // A question already waiting is not asked again: a handful, not thousands.
    const int asked = flood.identityAsked();
    // At least two: one question brought "Before" and another brought "After".
    EXPECT_GE(asked, 2);
    EXPECT_LE(asked, 4);
}

TEST_F(DBusMediaWatchTest, ManyPlayerNamesAreBounded) {
    Player many(bus_, QStringLiteral("many"), QStringLiteral("Playing"),
                {QStringLiteral("--names=300")});
    ASSERT_TRUE(many.ready());
    const auto w = watch();
    ASSERT_TRUE(spinUntil(
        [&] {
            // The names have different labels, so those shown and those left over add up to the
            // players accepted, and the 300 offered do not all fit.
            return w->summary().players.size() + w->summary().more == MediaPlayers::kMaxPlayers;
        },
        15000));
    EXPECT_EQ(w->summary().players.size(), MediaPlayers::kMaxNamed);
}

TEST_F(DBusMediaWatchTest, IgnoresSignalsFromWhatIsNoPlayer) {
    const auto w = watch();
    // A connection that owns no player name sends a player's PropertiesChanged.
    QDBusConnection stranger = bus_.connect(QStringLiteral("stranger"));
    // Path, interface and member are those of a real player's signal; only the sender is
    // different, so the watch has to judge by who owns a player name.
    QDBusMessage changed = QDBusMessage::createSignal(
        QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    changed << QStringLiteral("org.mpris.MediaPlayer2.Player")
            << QVariantMap{{QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")}}
            << QStringList{};
    // Sent only after the watch exists, so silence means the signal was passed over and not that
    // it came too early.
    ASSERT_TRUE(stranger.send(changed));
    spinUntil([] { return false; }, 3 * DBusMediaWatch::kCoalesceMs);
    EXPECT_FALSE(playing(*w));
    // Not even a change may be reported, as nothing in the summary moved.
    EXPECT_EQ(told_, 0);
}

TEST_F(DBusMediaWatchTest, TheFactsWatchOnlyWhileARuleAsksAndTellNothingElse) {
    Player vlc(bus_, QStringLiteral("vlc"), QStringLiteral("Playing"));
    ASSERT_TRUE(vlc.ready());
    int opened = 0;
    // The first function opens a media watch on demand and counts how often; the empty second one
    // means full screen cannot be watched.
    AutomaticWatch facts(
        [&] {
            ++opened;
            return watch();
        },
        {});
    const auto playingNow = [&] {
        return facts.factsJson().find(R"("playing":true)") != std::string::npos;
    };
    // Nothing is watched until a rule asks: a player that plays is not seen.
    EXPECT_FALSE(spinUntil(playingNow, 500));
    EXPECT_EQ(opened, 0);

    facts.watch(true, false);
    EXPECT_TRUE(spinUntil(playingNow));
    // Asking again for what is already watched must keep the running watch and not open a second
    // one.
    facts.watch(true, false);
    EXPECT_EQ(opened, 1);

    // Ended, the watch tells nothing plays, however the player goes on.
    facts.watch(false, false);
    // Checked at once, without a wait: the facts change with the call itself, although the player
    // has not stopped.
    EXPECT_FALSE(playingNow());
    // No way to watch full screen here: asking for it changes nothing.
    facts.watch(false, true);
    EXPECT_NE(facts.factsJson().find(R"("known":false)"), std::string::npos);
    EXPECT_EQ(opened, 1);
}

} // namespace
} // namespace kelo
