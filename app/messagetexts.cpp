/*
 * Puts together the texts that the window shows in its caption, boxes and status bar. The
 * functions keep no state: each builds its string from its argument or from the version constants,
 * and a caller may chain them, for instance to make an error message wrappable.
 */
#include "messagetexts.h"

#include "version.h"

#include <QTextBoundaryFinder>

QString closeQuestionText()
{
    return QStringLiteral("Do you realy want to close the Videoplayer Demo?");
}

QString windowTitleText()
{
    return QLatin1String(ApplicationTitle) + QStringLiteral(" - ") + QLatin1String(ApplicationDescription);
}

QString aboutText()
{
    return QLatin1String(ApplicationTitle) + QStringLiteral(" - Version %1\n").arg(ApplicationVersionMajor)
        + QString(34, QLatin1Char('-'))
        + QStringLiteral("\n\nCopyright (c) 2006-2026 the Tavrel developers\n"
                         "Free software under the MIT License: see the file LICENSE.");
}

QString errorBoxText(const QString &message)
{
    // "Failed!" stays as it is, since the code of ! is below that of the full stop, while "error
    // 5" becomes "error 5.". An empty message gives a lone full stop.
    if (!message.isEmpty() && message.back().unicode() <= u'.')
        return message;
    return message + QLatin1Char('.');
}

namespace {
constexpr QChar ZeroWidthSpace(0x200b);

// A break opportunity after every character (every grapheme: a letter and its accents,
// or an emoji, stay whole).
QString breakableEverywhere(QStringView run)
{
    QString result;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, run);
    qsizetype from = 0;
    for (qsizetype to = graphemes.toNextBoundary(); to > 0; to = graphemes.toNextBoundary()) {
        result += run.mid(from, to - from);
        result += ZeroWidthSpace;
        from = to;
    }
    return result;
}
}

QString wrappableText(const QString &text)
{
    const auto breaksHere = [](QChar c) { return c.isSpace() || c == u'/' || c == u'\\' || c == ZeroWidthSpace; };
    QString result;
    qsizetype runStart = 0;
    // Runs one step past the last character, so that a run ending with the text is handled like
    // one ending at a separator.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !breaksHere(text.at(i)))
            continue;
        const QStringView run = QStringView(text).mid(runStart, i - runStart);
        // A run of 32 characters is copied unchanged; one of 33 gets its breaks.
        result += run.size() > MaxUnbrokenRun ? breakableEverywhere(run) : run.toString();
        if (i < text.size())
            result += text.at(i);
        runStart = i + 1;
    }
    return result;
}

QString waitingText(const QString &path)
{
    return path.isEmpty() ? QString() : QStringLiteral("Waiting for %1").arg(path);
}
