#pragma once

#include "player.h"
#include "playerinsight.h"

#include <QImage>
#include <QStringList>

#include <memory>

class QTimer;

// A Player working from a folder of the test's, with everything it says recorded:
// the counters as the window would show them, the picture on show, and the failures.
class PlayerProbe
{
public:
    explicit PlayerProbe(const QString &appPath, QSize cover = {649, 531});

    Player &player() { return *m_player; }
    const PlayerState &state() const { return m_player->state(); }
    QTimer *timer() const;
    PlayerInsight insight() { return PlayerInsight(*m_player); }

    // Opens <appPath>/<name>/ as the video, and waits until its frame 0 has been answered.
    void open(const QString &name);

    // Waits until the workers have answered all the player asked for, and the player has
    // acted on the answers; false if that took longer than ten seconds.
    [[nodiscard]] bool settle();
    // One tick of the play timer, acted on.
    [[nodiscard]] bool tick();

    QString showText = QStringLiteral("Show: 0");
    QString playText = QStringLiteral("Play: 0");
    QString recordText = QStringLiteral("Record: 0");
    int controlsEnabled = 0;
    int framesShown = 0;
    QImage picture;     // a copy of the last frame put on show
    QStringList errors; // in the order they came
    QStringList said;   // every signal in order, as "show", "play", "record", "controls", "frame", "failed"

private:
    std::unique_ptr<Player> m_player;
    QString m_appPath;
};
