/*
 * Drives a Player without a window and logs its signals: each handler stores the latest value or
 * counts, then adds a word to one shared list that keeps the order across signals. Opening a video
 * and ticking both end by waiting for the workers, so the recorded values can be read straight
 * afterwards.
 */
#include "playerprobe.h"

#include <QDir>
#include <QTimer>

PlayerProbe::PlayerProbe(const QString &appPath, QSize cover)
    : m_player(std::make_unique<Player>())
    , m_appPath(QDir::toNativeSeparators(appPath) + QDir::separator())
{
    // The handlers hold this, so a probe must stay where it was built. They are connected before
    // the setup calls below, so signals sent during those are recorded too.
    Player *player = m_player.get();
    QObject::connect(player, &Player::showTextChanged, [this](const QString &text) {
        showText = text;
        said << QStringLiteral("show");
    });
    QObject::connect(player, &Player::playTextChanged, [this](const QString &text) {
        playText = text;
        said << QStringLiteral("play");
    });
    QObject::connect(player, &Player::recordTextChanged, [this](const QString &text) {
        recordText = text;
        said << QStringLiteral("record");
    });
    QObject::connect(player, &Player::controlsEnabled, [this] {
        ++controlsEnabled;
        said << QStringLiteral("controls");
    });
    QObject::connect(player, &Player::frameReady, [this](const QImage &shown) {
        picture = shown.copy();
        ++framesShown;
        said << QStringLiteral("frame");
    });
    QObject::connect(player, &Player::failed, [this](const QString &message) {
        errors << message;
        said << QStringLiteral("failed");
    });
    player->setCoverSize(cover);
    player->InitAppPath(appPath);
    player->ResetPlayer();
}

QTimer *PlayerProbe::timer() const
{
    return m_player->findChild<QTimer *>(QStringLiteral("TimerPlay"));
}

void PlayerProbe::open(const QString &name)
{
    // With the folder /tmp/a and the name v1 the player is given /tmp/a/v1/, closing separator
    // included.
    m_player->OpenVideo(m_appPath + QDir::toNativeSeparators(name) + QDir::separator());
    if (!settle())
        qWarning("The player's workers did not answer the opening of %s", qPrintable(name));
}

bool PlayerProbe::settle()
{
    return insight().waitForAnswers();
}

bool PlayerProbe::tick()
{
    // The timer's handler is called directly, so a tick needs no running timer and no elapsed
    // interval.
    m_player->TimerPlayTimer();
    return settle();
}
