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
        + QStringLiteral("\n\nA player for clips stored as numbered JPEG frames.\n"
                         "Copyright (c) the Tavrel developers.");
}

QString errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() <= u'.')
        return message;
    return message + QLatin1Char('.');
}
