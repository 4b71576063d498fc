#include "messagetexts.h"

#include "version.h"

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
    if (!message.isEmpty() && message.back().unicode() <= u'.')
        return message;
    return message + QLatin1Char('.');
}
