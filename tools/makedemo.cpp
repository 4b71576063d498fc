#include "demolibrary.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // Drawing text needs a platform plugin, but the tool only paints into pictures and
    // must run where there is no display, as in a build or a test. Windows always has its
    // desktop, and the program's folder there carries its own platform plugin only.
#ifndef Q_OS_WIN
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("tavrel-makedemo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Lays a demo library for the Tavrel player into <folder>, the folder of its executable:\n"
        "clips below save/ and the frames of temp/."));
    parser.addHelpOption();
    const QCommandLineOption force(QStringLiteral("force"),
                                   QStringLiteral("Write even if <folder>/save holds anything. The demo's own files are "
                                                  "overwritten; other files are left alone."));
    parser.addOption(force);
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("The folder that holds the player's executable."));
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() != 1) {
        err << "tavrel-makedemo: give exactly one folder.\n\n" << parser.helpText();
        return 2;
    }
    const QString folder = QDir(arguments.front()).absolutePath();
    // The packages come with an empty save/: that is no library yet.
    const QDir save(folder + QStringLiteral("/save"));
    if (save.exists() && !save.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot) && !parser.isSet(force)) {
        err << "tavrel-makedemo: " << QDir::toNativeSeparators(save.path())
            << " holds a library already; nothing written. Give --force to write the demo over it.\n";
        return 1;
    }

    out << "Laying the demo library into " << QDir::toNativeSeparators(folder) << '\n';
    out.flush();
    const std::optional<QString> error = layDemoLibrary(folder, [&out](const QString &line) {
        out << "  " << line << '\n';
        out.flush();
    });
    if (error) {
        err << "tavrel-makedemo: " << *error << '\n';
        return 1;
    }
    return 0;
}
