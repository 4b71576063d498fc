/*
 * Tests the installed program folder and its add-menu-entry script by running the real commands.
 * Each test that needs the program installs it into a temporary folder and looks at the files that
 * result. The menu entry is checked twice: by desktop-file-validate, and by reading its Exec value
 * back into arguments, so that the path a desktop would start is compared and not its escaped
 * text. That reader has a table of good and broken values of its own.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// Base name of the desktop file and of the icon files, and also the Icon value the entry must
// carry, which is how a desktop gets from the entry to its pictures.
const QString AppId = QStringLiteral(TAVREL_APP_ID);

// What a program run left behind. The exit code counts only when finished is true, so callers
// check both.
struct Run
{
    bool finished = false;
    int exitCode = -1;
    QString output;
};

// Standard error is merged into the output, so that a failure message can show everything the
// program wrote. finished stays false when the program cannot be started, crashes or takes longer
// than 120 seconds.
Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(120'000) && process.exitStatus() == QProcess::NormalExit;
    return {finished, process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

// Lays the program's folder as a user's install does, as the README says.
Run install(const QString &folder)
{
    return run(QStringLiteral(CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(TAVREL_BUILD_DIR),
                                               QStringLiteral("--prefix"), folder, QStringLiteral("--strip")});
}

// Empty when the entry passes, otherwise a text for the failure message. Any output counts as a
// failure, even with exit code 0, so warnings fail the test too; a validator that is not installed
// does as well.
QString validatorOutput(const QString &entry)
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        return QStringLiteral("desktop-file-validate (Debian package desktop-file-utils) is needed");
    const Run validation = run(validator, {entry});
    if (!validation.finished || validation.exitCode != 0 || !validation.output.isEmpty())
        return validation.output.isEmpty() ? QStringLiteral("desktop-file-validate failed") : validation.output;
    return {};
}

// The command line of an Exec value as freedesktop.org's desktop entry rules read it: first the
// escapes of a string value, then the quoting of arguments, then the field codes. Nothing
// when the value breaks a rule.
std::optional<QStringList> execArguments(const QString &value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\')) {
            text += value[i];
            continue;
        }
        // Steps on to the escaped character; a backslash at the very end has none and breaks the
        // value.
        if (++i == value.size())
            return std::nullopt;
        switch (value[i].unicode()) {
        case 's': text += QLatin1Char(' '); break;
        case 'n': text += QLatin1Char('\n'); break;
        case 't': text += QLatin1Char('\t'); break;
        case 'r': text += QLatin1Char('\r'); break;
        case '\\': text += QLatin1Char('\\'); break;
        default: return std::nullopt;
        }
    }

    // Characters that may stand only inside quotes. Space and double quote have branches of their
    // own that come first, so from this list they never reach the rejection.
    const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QStringList arguments;
    QString argument;
    bool inArgument = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char(' ')) {
            // Only a begun argument is stored, so several spaces in a row add no empty ones.
            if (inArgument)
                arguments << argument;
            argument.clear();
            inArgument = false;
        } else if (c == QLatin1Char('"')) {
            for (++i; i < text.size() && text[i] != QLatin1Char('"'); ++i) {
                if (text[i] == QLatin1Char('\\')) {
                    // Inside quotes a backslash may precede only these four characters. The one
                    // after it is taken as it is, so an escaped quote does not end the loop.
                    if (++i == text.size() || !QStringLiteral("\"`$\\").contains(text[i]))
                        return std::nullopt;
                }
                argument += text[i];
            }
            // The loop stops at the closing quote or at the end of the text; the end means the
            // quote was never closed.
            if (i == text.size())
                return std::nullopt;
            // Set even if nothing stood between the quotes, so an empty pair gives an empty
            // argument. Text that touches the closing quote joins the same argument.
            inArgument = true;
        } else if (reserved.contains(c)) {
            return std::nullopt;
        } else {
            argument += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments << argument;

    // Percent signs are read after the splitting, so quotes make no difference to them. A doubled
    // one becomes one, as 100%% gives 100%; any other, also one at the end, makes the whole value
    // invalid.
    for (QString &each : arguments) {
        QString plain;
        for (qsizetype i = 0; i < each.size(); ++i) {
            if (each[i] == QLatin1Char('%')) {
                if (i + 1 == each.size() || each[i + 1] != QLatin1Char('%'))
                    return std::nullopt;
                ++i;
            }
            plain += each[i];
        }
        each = plain;
    }
    return arguments;
}

// Value of the first line that starts with the key and an equals sign, whatever group it is in.
// The sign keeps a longer key with the same beginning from matching. A file that cannot be opened
// and a missing key both give an empty string.
QString keyValue(const QString &entry, const QString &key)
{
    QFile file(entry);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return {};
}

// Paths relative to an icons folder, so that one list serves the installed folder, the user's data
// folder and the check after removal. A size of 48 would give hicolor/48x48/apps/ and the file
// name.
QStringList iconPaths()
{
    QStringList paths;
    for (const QString &size : QStringLiteral(TAVREL_ICON_SIZES).split(QLatin1Char(',')))
        paths << QStringLiteral("hicolor/%1x%1/apps/%2.png").arg(size, AppId);
    paths << QStringLiteral("hicolor/scalable/apps/%1.svg").arg(AppId);
    return paths;
}

}

class tst_MenuEntry : public QObject
{
    Q_OBJECT

private slots:
    void installLaysTheProgramFolder();
    void execArgumentsAsDesktopsReadThem_data();
    void execArgumentsAsDesktopsReadThem();
    void addMenuEntry_data();
    void addMenuEntry();
};

void tst_MenuEntry::installLaysTheProgramFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("tavrel"));
    const Run installed = install(folder);
    QVERIFY2(installed.finished && installed.exitCode == 0, qPrintable(installed.output));

    QVERIFY(QFileInfo(folder + QStringLiteral("/tavrel")).isExecutable());
    QVERIFY(QFileInfo(folder + QStringLiteral("/tavrel-makedemo")).isExecutable());
    QVERIFY(QFileInfo(folder + QStringLiteral("/add-menu-entry")).isExecutable());
    for (const QString &library : {QStringLiteral("save"), QStringLiteral("temp")}) {
        // Asked before isEmpty(), which is also true of a folder that does not exist.
        QVERIFY2(QFileInfo(folder + QLatin1Char('/') + library).isDir(), qPrintable(library));
        QVERIFY2(QDir(folder + QLatin1Char('/') + library).isEmpty(), qPrintable(library));
    }
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/README.md")));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/LICENSE")));
    const QString entry = folder + QStringLiteral("/share/applications/") + AppId + QStringLiteral(".desktop");
    QCOMPARE(keyValue(entry, QStringLiteral("Icon")), AppId);
    const QString invalid = validatorOutput(entry);
    QVERIFY2(invalid.isEmpty(), qPrintable(invalid));
    for (const QString &icon : iconPaths())
        QVERIFY2(QFileInfo::exists(folder + QStringLiteral("/share/icons/") + icon), qPrintable(icon));
}

void tst_MenuEntry::execArgumentsAsDesktopsReadThem_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "tavrel" << QStringList{"tavrel"} << true;
    QTest::newRow("quoted space") << R"("/a b/tavrel" x)" << QStringList{"/a b/tavrel", "x"} << true;
    // The first pass turns each pair of backslashes into one, so the four before the e become two;
    // the quoting pass then drops one more, and a single backslash is left.
    QTest::newRow("escaped in quotes") << R"("/a\\"b\\$c\\`d\\\\e/tavrel")" << QStringList{R"(/a"b$c`d\e/tavrel)"} << true;
    QTest::newRow("percent doubled") << R"("/100%%/tavrel")" << QStringList{"/100%/tavrel"} << true;
    QTest::newRow("space unquoted splits") << "/a b/tavrel" << QStringList{"/a", "b/tavrel"} << true;
    QTest::newRow("dollar unquoted") << "/a$b/tavrel" << QStringList{} << false;
    // Fails in the first pass already, since a backslash and a quote are no string escape; the
    // file needs two backslashes there.
    QTest::newRow("single backslash before a quote") << R"("/a\"b")" << QStringList{} << false;
    QTest::newRow("unclosed quote") << R"("/a b)" << QStringList{} << false;
    // A desktop would accept this code, but the reader here takes no field code other than the
    // doubled percent sign.
    QTest::newRow("field code") << "tavrel %f" << QStringList{} << false;
}

void tst_MenuEntry::execArgumentsAsDesktopsReadThem()
{
    QFETCH(QString, value);
    QFETCH(QStringList, arguments);
    QFETCH(bool, valid);
    const std::optional<QStringList> read = execArguments(value);
    QCOMPARE(read.has_value(), valid);
    if (valid)
        QCOMPARE(*read, arguments);
}

void tst_MenuEntry::addMenuEntry_data()
{
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<bool>("xdgDataHome");
    QTest::newRow("plain folder") << "tavrel" << false;
    QTest::newRow("spaces") << "my clips/Tavrel 2006" << false;
    // Goes through every layer of escaping: the backslash in this name has to appear as four in
    // the entry, doubled once for the quoting and again for the string value.
    QTest::newRow("characters the entry must escape") << R"(Tavrel "demo" $HOME `x` 100% back\slash's)" << false;
    QTest::newRow("XDG_DATA_HOME set") << "tavrel" << true;
}

// The portable folder's script puts the program into its user's menu: the entry starts
// this folder's player by its absolute path, and the icons are found by the entry's name.
void tst_MenuEntry::addMenuEntry()
{
    QFETCH(QString, folderName);
    QFETCH(bool, xdgDataHome);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Installed, then moved to where the user keeps it, as an unpacked folder may be.
    const Run installed = install(dir.filePath(QStringLiteral("installed")));
    QVERIFY2(installed.finished && installed.exitCode == 0, qPrintable(installed.output));
    const QString folder = dir.filePath(folderName);
    // rename() does not make parent folders, and the row with spaces has one that is not there
    // yet.
    QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
    QVERIFY(QDir().rename(dir.filePath(QStringLiteral("installed")), folder));

    const QString home = dir.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    // Removed first, as the environment the tests run in may set it and so point away from the
    // temporary home.
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    // Neither this folder nor the other one is created here, so the script has to cope with a data
    // folder that does not exist.
    QString data = home + QStringLiteral("/.local/share");
    if (xdgDataHome) {
        data = dir.filePath(QStringLiteral("data"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    }
    const QString script = folder + QStringLiteral("/add-menu-entry");

    // Started from another folder, as a file manager does.
    const Run added = run(script, {}, environment);
    QVERIFY2(added.finished && added.exitCode == 0, qPrintable(added.output));
    const QString entry = data + QStringLiteral("/applications/") + AppId + QStringLiteral(".desktop");
    const QString invalid = validatorOutput(entry);
    QVERIFY2(invalid.isEmpty(), qPrintable(invalid));
    // A missing Exec reads as an empty list and not as a broken value, so it is the comparison
    // with the expected path that catches it.
    const std::optional<QStringList> command = execArguments(keyValue(entry, QStringLiteral("Exec")));
    QVERIFY2(command, qPrintable(keyValue(entry, QStringLiteral("Exec"))));
    // The expected path has its symbolic links resolved, which matters where the temporary folder
    // is itself reached through one.
    QCOMPARE(*command, QStringList{QFileInfo(folder + QStringLiteral("/tavrel")).canonicalFilePath()});
    QCOMPARE(keyValue(entry, QStringLiteral("Icon")), AppId);
    for (const QString &icon : iconPaths()) {
        QFile copied(data + QStringLiteral("/icons/") + icon);
        QFile original(folder + QStringLiteral("/share/icons/") + icon);
        QVERIFY2(copied.open(QIODevice::ReadOnly), qPrintable(icon));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QVERIFY2(copied.readAll() == original.readAll(), qPrintable(icon));
    }

    // Runs with the same environment as the adding did, so that both are pointed at the same data
    // folder.
    const Run removed = run(script, {QStringLiteral("--remove")}, environment);
    QVERIFY2(removed.finished && removed.exitCode == 0, qPrintable(removed.output));
    QVERIFY(!QFileInfo::exists(entry));
    for (const QString &icon : iconPaths())
        QVERIFY2(!QFileInfo::exists(data + QStringLiteral("/icons/") + icon), qPrintable(icon));
}

// Nothing here opens a window, so the tests run without a display.
QTEST_GUILESS_MAIN(tst_MenuEntry)
#include "tst_menuentry.moc"
