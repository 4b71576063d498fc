#include "messagetexts.h"

QString closeQuestionText()
{
    return QStringLiteral("Do you realy want to close the Videoplayer Demo?");
}

QString aboutText()
{
    return QStringLiteral("Tavrel - Version 2006\n")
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
