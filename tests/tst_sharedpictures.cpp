/*
 * Checks that pictures handed out by SharedPictures are backed by memory files whose bytes a
 * second reader sees, and that this memory is recycled by picture size. Each test creates its own
 * SharedPictures, takes QImages from it and looks them up again with blockOf, whose serial
 * identifies the memory behind a picture. Letting go of a QImage is what gives its memory back, so
 * the tests assign null images or clear vectors at chosen points. takeClosed then tells which
 * serials are gone for good.
 */
#include "sharedpictures.h"

#include <QImage>
#include <QTest>

#include <set>
#include <thread>
#include <vector>

#include <unistd.h>

// The pictures that frames are prepared in for a display server to read: memory files whose
// bytes are the pictures', reused for the next picture of the same size, and closed (and
// said to be) when they are not.
class tst_SharedPictures : public QObject
{
    Q_OBJECT

private slots:
    void pictureIsItsMemoryFile();
    void copiesAndOthers();
    void memoryLetGoIsReused_data();
    void memoryLetGoIsReused();
    void everyBlockKept();
    void sharedCopiesOnlyWhatIsNotShared();
    void picturesOutliveTheirOwner();
    void workersTakeAndLetGoAtOnce();
};

namespace {
constexpr QSize DisplaySize{649, 531};

// Reads at offset 0 without moving the descriptor's file position. A failed or short read gives an
// empty array, which the caller's size check turns into a test failure.
QByteArray fileBytes(int fd, qsizetype size)
{
    QByteArray bytes(size, '\0');
    return pread(fd, bytes.data(), size_t(size), 0) == size ? bytes : QByteArray();
}

// 0 stands for a picture that has no block, so two such pictures would compare equal; a test that
// compares serials needs one known not to be 0.
quint64 serialOf(const SharedPictures &pictures, const QImage &picture)
{
    const std::optional<SharedPictures::Block> block = pictures.blockOf(picture);
    return block ? block->serial : 0;
}
}

void tst_SharedPictures::pictureIsItsMemoryFile()
{
    const auto pictures = SharedPictures::create();
    QImage picture = pictures->picture(DisplaySize);
    QCOMPARE(picture.size(), DisplaySize);
    QCOMPARE(picture.format(), QImage::Format_RGB32);
    QCOMPARE(picture.bytesPerLine(), DisplaySize.width() * 4);
    picture.fill(QColor(10, 200, 30));
    // The bottom right pixel: it starts at byte 530 * 2596 + 648 * 4 = 1378472 and fills the last
    // four of the 1378476 bytes, so the comparison covers the file to its very end.
    picture.setPixel(648, 530, qRgb(1, 2, 3));

    const std::optional<SharedPictures::Block> block = pictures->blockOf(picture);
    QVERIFY(block);
    QCOMPARE(block->size, DisplaySize);
    QCOMPARE(block->bytes, picture.sizeInBytes());
    // What the server maps through the descriptor is the picture as the program wrote it.
    const QByteArray file = fileBytes(block->fd, block->bytes);
    QCOMPARE(file.size(), picture.sizeInBytes());
    QVERIFY(std::equal(file.begin(), file.end(), reinterpret_cast<const char *>(picture.constBits())));
}

void tst_SharedPictures::copiesAndOthers()
{
    const auto pictures = SharedPictures::create();
    const QImage picture = pictures->picture(DisplaySize);
    // Copying a QImage shares its pixels, so the block is found through either one; copy() below
    // duplicates them into memory of its own.
    const QImage sharedCopy = picture;
    QCOMPARE(serialOf(*pictures, sharedCopy), serialOf(*pictures, picture));
    QVERIFY(serialOf(*pictures, picture) != 0);
    QVERIFY(!pictures->blockOf(picture.copy()));
    QVERIFY(!pictures->blockOf(QImage(DisplaySize, QImage::Format_RGB32)));
    QVERIFY(!pictures->blockOf(QImage()));
    QVERIFY(pictures->picture(QSize()).isNull());
}

void tst_SharedPictures::memoryLetGoIsReused_data()
{
    QTest::addColumn<QSize>("next");
    QTest::addColumn<bool>("reused");
    QTest::newRow("the same size") << DisplaySize << true;
    QTest::newRow("another size") << QSize(1298, 1062) << false;
    // 531 x 649 also takes 1378476 bytes, but its lines are 2124 bytes long instead of 2596: reuse
    // goes by the size, not by the byte count.
    QTest::newRow("as many bytes, turned") << DisplaySize.transposed() << false;
}

void tst_SharedPictures::memoryLetGoIsReused()
{
    QFETCH(QSize, next);
    QFETCH(bool, reused);
    const auto pictures = SharedPictures::create();
    QImage first = pictures->picture(DisplaySize);
    const quint64 serial = serialOf(*pictures, first);
    // Drops the only reference to the pixels. The memory must be kept for now, so nothing is
    // reported closed yet.
    first = QImage();
    QVERIFY(pictures->takeClosed().empty());

    const QImage second = pictures->picture(next);
    QCOMPARE(serialOf(*pictures, second) == serial, reused);
    // Memory of another size is closed, and the server told to let go of it too.
    QCOMPARE(pictures->takeClosed(), reused ? std::vector<quint64>{} : std::vector<quint64>{serial});
    // A closed serial is handed over once; asking again gives nothing.
    QVERIFY(pictures->takeClosed().empty());
}

void tst_SharedPictures::everyBlockKept()
{
    const auto pictures = SharedPictures::create();
    std::vector<QImage> held;
    std::set<quint64> serials;
    // All seven are held at the same time, so none can take over another's memory and the serials
    // must differ.
    for (int i = 0; i < 7; ++i) {
        held.push_back(pictures->picture(DisplaySize));
        serials.insert(serialOf(*pictures, held.back()));
    }
    QCOMPARE(serials.size(), size_t(7));
    held.clear();
    // All of them come back for the frames to come, and no new one is made before.
    QVERIFY(pictures->takeClosed().empty());
    std::set<quint64> again;
    for (int i = 0; i < 7; ++i) {
        held.push_back(pictures->picture(DisplaySize));
        again.insert(serialOf(*pictures, held.back()));
    }
    QCOMPARE(again, serials);
    // With all seven blocks in use again, an eighth picture needs memory of its own.
    held.push_back(pictures->picture(DisplaySize));
    QVERIFY(!serials.count(serialOf(*pictures, held.back())));
}

void tst_SharedPictures::sharedCopiesOnlyWhatIsNotShared()
{
    const auto pictures = SharedPictures::create();
    const QImage frame = pictures->picture(DisplaySize);
    // Equal addresses mean that the picture was passed through, not copied.
    QCOMPARE(pictures->shared(frame).constBits(), frame.constBits());

    QImage heap(DisplaySize, QImage::Format_RGB32);
    heap.fill(Qt::black);
    // One pixel unlike the rest, so that a copy that is merely black does not pass.
    heap.setPixel(7, 9, qRgb(200, 100, 50));
    const QImage copy = pictures->shared(heap);
    QVERIFY(pictures->blockOf(copy));
    QCOMPARE(copy, heap);
}

void tst_SharedPictures::picturesOutliveTheirOwner()
{
    auto pictures = SharedPictures::create();
    QImage picture = pictures->picture(DisplaySize);
    // The picture must stay writable after this, and letting go of it last must work without the
    // owner.
    pictures.reset();
    picture.fill(Qt::red);
    QCOMPARE(picture.pixel(100, 100), qRgb(255, 0, 0));
    picture = QImage();
}

void tst_SharedPictures::workersTakeAndLetGoAtOnce()
{
    const auto pictures = SharedPictures::create();
    const PictureMemory memory = pictures->memory();
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 4; ++worker) {
        workers.emplace_back([&memory, worker] {
            for (int i = 0; i < 50; ++i) {
                // Worker 2, for example, asks for the small size at i = 2, 12, 22, 32 and 42 and
                // for the display size otherwise, so sizes change at different moments in
                // different threads. Each picture is let go at the end of its round.
                QImage picture = memory(i % 10 == worker ? QSize(64, 48) : DisplaySize);
                if (!picture.isNull())
                    picture.fill(Qt::blue);
            }
        });
    }
    // The threads use memory by reference, so they must end before it goes out of scope.
    for (std::thread &worker : workers)
        worker.join();
    const QImage after = memory(DisplaySize);
    QVERIFY(pictures->blockOf(after));
}

QTEST_GUILESS_MAIN(tst_SharedPictures)
#include "tst_sharedpictures.moc"
