#include "fileidentity.h"
#include "framefile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>

// A file's identity follows its last write, and only that of its three times: a rewrite
// keeps a file's creation time on Windows. Wine has no creation time of its own: it reports
// the last write's and ignores a new one, so only the identity made of a file's information
// tells the two apart there; on Windows the times set on a real file do too.
class tst_FileTimes : public QObject
{
    Q_OBJECT

private slots:
    void identityOfInformation_data();
    void identityOfInformation();
    void onlyTheLastWriteCounts_data();
    void onlyTheLastWriteCounts();
};

namespace {
enum class Time { Creation, LastAccess, LastWrite };

// An hour later; FILETIME counts 100 ns steps.
void moveOn(FILETIME &time)
{
    ULARGE_INTEGER value{{time.dwLowDateTime, time.dwHighDateTime}};
    value.QuadPart += 3600ULL * 10'000'000;
    time = {value.LowPart, value.HighPart};
}

// Moves one of the file's times an hour on; false if Windows refused.
bool moveTime(const QString &path, Time which)
{
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    FILETIME times[3];
    bool done = GetFileTime(file, &times[0], &times[1], &times[2]);
    FILETIME &moved = times[int(which)];
    moveOn(moved);
    // Only the moved time is set; the others stay as they are.
    done = done
        && SetFileTime(file, which == Time::Creation ? &moved : nullptr, which == Time::LastAccess ? &moved : nullptr,
                       which == Time::LastWrite ? &moved : nullptr);
    CloseHandle(file);
    return done;
}

std::optional<FileIdentity> readIdentity(const QString &path)
{
    FrameFileReader reader;
    if (reader.read(path).status != FrameFileReader::Status::Read)
        return std::nullopt;
    return reader.identity();
}
}

enum class Field { Volume, FileIndex, Size, Creation, LastAccess, LastWrite };

void tst_FileTimes::identityOfInformation_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<bool>("newVersion");
    QTest::newRow("volume: another file") << Field::Volume << true;
    QTest::newRow("file index: another file") << Field::FileIndex << true;
    QTest::newRow("size: a new version") << Field::Size << true;
    QTest::newRow("last write: a new version") << Field::LastWrite << true;
    QTest::newRow("creation: the same") << Field::Creation << false;
    QTest::newRow("last access: the same") << Field::LastAccess << false;
}

// What GetFileInformationByHandle() gives, with three times apart from one another.
void tst_FileTimes::identityOfInformation()
{
    QFETCH(Field, field);
    QFETCH(bool, newVersion);
    BY_HANDLE_FILE_INFORMATION info{};
    info.dwVolumeSerialNumber = 0x1234abcd;
    info.nFileIndexHigh = 7;
    info.nFileIndexLow = 42;
    info.nFileSizeLow = 1000;
    info.ftCreationTime = {100, 1};
    info.ftLastAccessTime = {200, 1};
    info.ftLastWriteTime = {300, 1};
    const FileIdentity before = fileIdentityOf(info);
    QCOMPARE(before.volume, 0x1234abcdULL);
    QCOMPARE(before.file, (7ULL << 32) + 42);
    QCOMPARE(before.size, qint64(1000));
    QCOMPARE(before.modifiedNs, qint64((1ULL << 32) + 300) * 100);

    switch (field) {
    case Field::Volume: ++info.dwVolumeSerialNumber; break;
    case Field::FileIndex: ++info.nFileIndexLow; break;
    case Field::Size: ++info.nFileSizeLow; break;
    case Field::Creation: moveOn(info.ftCreationTime); break;
    case Field::LastAccess: moveOn(info.ftLastAccessTime); break;
    case Field::LastWrite: moveOn(info.ftLastWriteTime); break;
    }
    QCOMPARE(fileIdentityOf(info) != before, newVersion);
}

void tst_FileTimes::onlyTheLastWriteCounts_data()
{
    QTest::addColumn<int>("time");
    QTest::addColumn<bool>("newVersion");
    QTest::newRow("last write: a new version") << int(Time::LastWrite) << true;
    QTest::newRow("creation: the same") << int(Time::Creation) << false;
    QTest::newRow("last access: the same") << int(Time::LastAccess) << false;
}

// Both ways to the identity, the existence test and the reader, see the same.
void tst_FileTimes::onlyTheLastWriteCounts()
{
    QFETCH(int, time);
    QFETCH(bool, newVersion);
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("picture0.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("the same bytes throughout") > 0);
    file.close();

    const std::optional<FileIdentity> before = fileIdentityAt(path);
    QVERIFY(before);
    QCOMPARE(readIdentity(path), before);
    QVERIFY(moveTime(path, Time(time)));
    const std::optional<FileIdentity> after = fileIdentityAt(path);
    QVERIFY(after);
    QCOMPARE(readIdentity(path), after);
    QCOMPARE(after->file, before->file);
    QCOMPARE(after->size, before->size);
    QCOMPARE(*after != *before, newVersion);
}

QTEST_MAIN(tst_FileTimes)
#include "tst_filetimes.moc"
