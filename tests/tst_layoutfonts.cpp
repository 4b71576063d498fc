#include "layoutfonts.h"
#include "mainform.h"
#include "shownwindow.h"
#include "textink.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QStyleOptionGroupBox>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>

// The faces that the window draws its captions in, and whether each caption fits.
class tst_LayoutFonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void faces_data();
    void faces();
    void scale();
    void groupBoxCaptionsFit_data();
    void groupBoxCaptionsFit();
    void buttonCaptionsFit_data();
    void buttonCaptionsFit();
    void playLabelSize();
    void playLabelShowsItsWholeText();
    void textsDrawnWhole_data();
    void textsDrawnWhole();
    void treeRowsDrawnWhole();

private:
    ShownWindow m_window;
};

void tst_LayoutFonts::initTestCase()
{
    QVERIFY(m_window.open());
}

void tst_LayoutFonts::cleanupTestCase()
{
    m_window.close();
}

void tst_LayoutFonts::faces_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
#ifdef Q_OS_WIN
    // The bitmap MS Sans Serif's scalable twin, as Windows's own dialogs have it.
    const QString window = QStringLiteral("Microsoft Sans Serif");
#else
    const QString window = QStringLiteral("MS Sans Serif");
#endif
    QTest::newRow("window") << "FormMain" << window << 13;
    QTest::newRow("group box") << "GroupBox2" << window << 16;
    QTest::newRow("speed button") << "bPause" << window << 13;
    QTest::newRow("set") << "bSet" << window << 13;
    QTest::newRow("tree") << "TreeView1" << window << 11;
    QTest::newRow("play label") << "LPlay" << "Arial" << 27;
}

void tst_LayoutFonts::faces()
{
    QFETCH(QString, control);
    QFETCH(int, pixels);
    QWidget *widget = control == "FormMain" ? m_window.get() : m_window->findChild<QWidget *>(control);
    QVERIFY(widget);
    // The layout keeps its family names; a system without them draws Liberation Sans.
    QTEST(widget->font().family(), "family");
    const QFontInfo drawn(widget->font());
    QVERIFY2(drawn.family() == widget->font().family() || drawn.family() == "Liberation Sans", qPrintable(drawn.family()));
    // At the size laid out, whatever the screen's scale: a bitmap face has a few sizes only.
    QVERIFY2(qAbs(drawn.pixelSize() - pixels) <= 1, qPrintable(QStringLiteral("%1 pixels").arg(drawn.pixelSize())));
}

// Windows's own scale (the screen's dots per inch), where the test is run at one.
void tst_LayoutFonts::scale()
{
    const QByteArray expected = qgetenv("TAVREL_EXPECTED_SCALE");
    if (expected.isEmpty())
        QSKIP("Run at the screen's own scale");
    QCOMPARE(m_window->devicePixelRatio(), expected.toDouble());
}

void tst_LayoutFonts::groupBoxCaptionsFit_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("1. select Video") << "GroupBox1";
    QTest::newRow("2. set first frame") << "GroupBox2";
    QTest::newRow("3. play Video") << "GroupBox3";
}

void tst_LayoutFonts::groupBoxCaptionsFit()
{
    QFETCH(QString, box);
    auto *group = m_window->findChild<QGroupBox *>(box);
    QVERIFY(group);
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    // The style places the caption; the text runs its full width from there.
    const int captionEnd = label.left() + group->fontMetrics().horizontalAdvance(group->title());
    QVERIFY(label.left() >= 0 && label.top() >= 0);
    QVERIFY2(captionEnd <= group->width(), qPrintable(QStringLiteral("caption ends at %1 in a box %2 wide").arg(captionEnd).arg(group->width())));
    // The caption stays above the first control inside.
    for (const QWidget *inside : group->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        QVERIFY(label.bottom() < inside->geometry().top());
}

void tst_LayoutFonts::buttonCaptionsFit_data()
{
    QTest::addColumn<QString>("button");
    for (const char *name : {"bLeft", "bRight", "bMinus20", "bPlus20", "bSet", "bpLeft", "bpRight", "bfirst", "blast", "bPlay", "bPause"})
        QTest::newRow(name) << name;
}

void tst_LayoutFonts::buttonCaptionsFit()
{
    QFETCH(QString, button);
    auto *control = m_window->findChild<QAbstractButton *>(button);
    QVERIFY(control);
    // Inside the two-pixel bevel of a button.
    const QRect inside = control->rect().adjusted(2, 2, -2, -2);
    const QRect text = control->fontMetrics().boundingRect(inside, Qt::AlignCenter, control->text());
    QVERIFY2(inside.contains(text), qPrintable(QStringLiteral("%1 x %2 in %3 x %4").arg(text.width()).arg(text.height()).arg(inside.width()).arg(inside.height())));
}

void tst_LayoutFonts::playLabelSize()
{
    const QLabel *play = m_window->findChild<QLabel *>("LPlay");
    QCOMPARE(play->text(), QStringLiteral("Play: 0"));
    // 89 x 32 as laid out with Arial; a metric-compatible face comes within a few pixels.
    QVERIFY2(qAbs(play->width() - 89) <= 3 && qAbs(play->height() - 32) <= 3,
             qPrintable(QStringLiteral("%1 x %2").arg(play->width()).arg(play->height())));
}

// The label takes the width of each new number, wider or narrower, as the keys step the
// player (on the folder "temp" before any clip is opened).
void tst_LayoutFonts::playLabelShowsItsWholeText()
{
    const QLabel *play = m_window->findChild<QLabel *>("LPlay");
    const std::pair<Qt::Key, const char *> steps[] = {
        {Qt::Key_3, "Play: 550"},  // the last frame, 549
        {Qt::Key_5, "Play: 1"},    // set there
        {Qt::Key_2, "Play: -498"}, // 20 seconds back
        {Qt::Key_6, "Play: -497"},
    };
    for (const auto &[key, text] : steps) {
        m_window.press(key);
        QCOMPARE(play->text(), QLatin1String(text));
        const int needed = play->fontMetrics().horizontalAdvance(play->text());
        QVERIFY2(play->contentsRect().width() >= needed && play->size() == play->sizeHint(),
                 qPrintable(QStringLiteral("%1: %2 x %3 for text %4 wide, %5 x %6 wanted").arg(play->text()).arg(play->width())
                                .arg(play->height()).arg(needed).arg(play->sizeHint().width()).arg(play->sizeHint().height())));
    }
}

namespace {

// The underscore is the lowest of the window's face at some sizes, the descenders of g, j,
// p, q and y at others.
const QString Underscore = QStringLiteral("_");
const QString Descenders = QStringLiteral("gjpqy");

}

void tst_LayoutFonts::textsDrawnWhole_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    for (const char *name : {"RecordPanel", "ShowPanel", "WaitPanel", "LPlay"}) {
        QTest::addRow("%s, underscore", name) << name << Underscore;
        QTest::addRow("%s, descenders", name) << name << Descenders;
    }
}

// Each panel of the status bar and the play label draw the whole depth of their text, in the
// place they are laid out with; the window's pixels show it, clipped as on the screen.
void tst_LayoutFonts::textsDrawnWhole()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    auto *control = m_window->findChild<QLabel *>(label);
    QVERIFY(control);
    const QString before = control->text();
    const bool shown = control->isVisible();
    control->setText(text);
    // Seen only while a file server keeps the program waiting.
    control->show();
    double share = 0;
    QTRY_VERIFY2((share = shownShareOfText(shotOf(control, control->rect()), control, text)) >= 0.95,
                 qPrintable(QStringLiteral("%1 of it drawn, in %2 x %3").arg(share).arg(control->width()).arg(control->height())));
    control->setText(before);
    control->setVisible(shown);
}

// Rows of the library tree, as the library names them.
void tst_LayoutFonts::treeRowsDrawnWhole()
{
    for (const QString &name : {Underscore, Descenders})
        QVERIFY(QDir().mkpath(m_window.filePath(QStringLiteral("save/") + name)));
    m_window->FormShow();
    QVERIFY(m_window.settle());
    auto *tree = m_window->findChild<QTreeWidget *>("TreeView1");
    QCOMPARE(tree->topLevelItemCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const QTreeWidgetItem *item = tree->topLevelItem(row);
        // Only the text's part of the row: the glyph before it is dark too.
        QStyleOptionViewItem option;
        option.initFrom(tree->viewport());
        option.rect = tree->visualItemRect(item);
        option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
        option.decorationSize = tree->iconSize();
        option.text = item->text(0);
        const QRect text = tree->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, tree);
        const QRect part(QPoint(text.left(), option.rect.top()), option.rect.bottomRight());
        const double share = shownShareOfText(shotOf(tree->viewport(), part), tree, item->text(0));
        QVERIFY2(share >= 0.95, qPrintable(QStringLiteral("%1: %2 of it drawn, in a row %3 high").arg(item->text(0)).arg(share).arg(part.height())));
    }
}

QTEST_MAIN(tst_LayoutFonts)
#include "tst_layoutfonts.moc"
