#include "accesskeys.h"
#include "frameview.h"
#include "mainform.h"
#include "shownwindow.h"
#include "messagetexts.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

using Answer = std::function<void(QMessageBox *)>;
Q_DECLARE_METATYPE(Answer)

namespace {

// Answers the next modal box from inside its own event loop.
void answerNextBox(Answer answer)
{
    QTimer::singleShot(0, [answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        answer(box);
    });
}

}

class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startState();
    void layout_data();
    void layout();
    void speedButtons_data();
    void speedButtons();
    void menu_data();
    void menu();
    void controlsStayInPlaceWhenMaximised();
    void closeConfirmation_data();
    void closeConfirmation();
    void exitAsksToo();
    void playGoesOnWhileTheConfirmationIsOpen();
    void aboutBox();
    void errorBoxText_data();
    void errorBoxText();
    void accessKeys_data();
    void accessKeys();

private:
    ShownWindow m_window;
    template<typename T> T *child(const char *name) { return m_window->findChild<T *>(QLatin1String(name)); }
};

void tst_MainWindow::init()
{
    QVERIFY(m_window.open());
}

void tst_MainWindow::cleanup()
{
    m_window.close();
}

void tst_MainWindow::startState()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Tavrel - Videoplayer Demo"));
    QCOMPARE(child<QLabel>("LPlay")->text(), QStringLiteral("Play: 0"));
    QCOMPARE(child<QLabel>("RecordPanel")->text(), QStringLiteral("Record: 0"));
    QCOMPARE(child<QLabel>("ShowPanel")->text(), QStringLiteral("Show: 0"));

    const QImage display = child<FrameView>("Image1")->picture();
    QCOMPARE(display.size(), QSize(649, 531));
    for (QPoint at : {QPoint(0, 0), QPoint(648, 530), QPoint(324, 265)})
        QCOMPARE(display.pixelColor(at), QColor(Qt::black));

    const PlayerState &state = m_window->state();
    QCOMPARE(state.AppPath, QDir::toNativeSeparators(m_window.folder()) + QDir::separator());
    QCOMPARE(state.VideoPath, state.AppPath + "temp" + QDir::separator());
    QCOMPARE(state.PictureExt, QStringLiteral(".jpg"));
    QCOMPARE(state.CurrentFrame, 0);
    QCOMPARE(state.FirstFrame, 0);
    QCOMPARE(state.JumpFrames, 499);

    QVERIFY(!child<QPushButton>("bSet")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), child<QTreeWidget>("TreeView1"));

    // Centred on the screen, within the width of the window frame.
    const QRect screen = m_window->screen()->availableGeometry();
    QVERIFY(qAbs(m_window->geometry().center().x() - screen.center().x()) <= 8);
    QVERIFY(qAbs(m_window->geometry().center().y() - screen.center().y()) <= 8);
}

void tst_MainWindow::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::newRow("Panel2") << "Panel2" << QRect(0, 0, 1029, 661) << QString();
    QTest::newRow("Image1") << "Image1" << QRect(368, 8, 649, 531) << QString();
    QTest::newRow("GroupBox1") << "GroupBox1" << QRect(16, 8, 337, 425) << " 1. select Video  ";
    QTest::newRow("TreeView1") << "TreeView1" << QRect(8, 24, 321, 393) << QString();
    QTest::newRow("GroupBox2") << "GroupBox2" << QRect(16, 440, 161, 97) << " 2. set first frame ";
    QTest::newRow("bSet") << "bSet" << QRect(40, 56, 75, 22) << "set";
    QTest::newRow("GroupBox3") << "GroupBox3" << QRect(184, 440, 169, 97) << " 3. play Video ";
}

void tst_MainWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    auto *widget = m_window->findChild<QWidget *>(name);
    QVERIFY(widget);
    if (name == "Panel2")
        QCOMPARE(widget->size(), geometry.size());
    else
        QCOMPARE(widget->geometry(), geometry);
    if (auto *box = qobject_cast<QGroupBox *>(widget)) {
        QCOMPARE(box->title(), text);
        QCOMPARE(box->font().pixelSize(), 16);
        QVERIFY(box->font().bold());
    }
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        QCOMPARE(button->text(), text);
        QCOMPARE(button->focusPolicy(), Qt::ClickFocus);
    }
}

void tst_MainWindow::speedButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    QTest::newRow("bLeft") << "bLeft" << "GroupBox2" << QPoint(32, 27) << "<" << "previous Frame";
    QTest::newRow("bRight") << "bRight" << "GroupBox2" << QPoint(56, 27) << ">" << "next Frame";
    QTest::newRow("bMinus20") << "bMinus20" << "GroupBox2" << QPoint(88, 27) << "<<" << "20 sec back";
    QTest::newRow("bPlus20") << "bPlus20" << "GroupBox2" << QPoint(112, 27) << ">>" << "20 sec foreward";
    QTest::newRow("bpLeft") << "bpLeft" << "GroupBox3" << QPoint(32, 27) << "<" << "previous Frame";
    QTest::newRow("bpRight") << "bpRight" << "GroupBox3" << QPoint(56, 27) << ">" << "next Frame";
    QTest::newRow("bfirst") << "bfirst" << "GroupBox3" << QPoint(88, 27) << "<<" << "first Frame";
    QTest::newRow("blast") << "blast" << "GroupBox3" << QPoint(112, 27) << ">>" << "last Frame";
    QTest::newRow("bPlay") << "bPlay" << "GroupBox3" << QPoint(56, 56) << "|>" << "Play";
    QTest::newRow("bPause") << "bPause" << "GroupBox3" << QPoint(80, 56) << "|| ||" << "Pause";
}

void tst_MainWindow::speedButtons()
{
    QFETCH(QString, name);
    QFETCH(QPoint, position);
    auto *button = m_window->findChild<QToolButton *>(name);
    QVERIFY(button);
    QTEST(button->parentWidget()->objectName(), "parent");
    QCOMPARE(button->geometry(), QRect(position, QSize(23, 22)));
    QTEST(button->text(), "text");
    QTEST(button->toolTip(), "hint");
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
}

void tst_MainWindow::menu_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("usable");
    QTest::newRow("New") << "New1" << "&New" << false;
    QTest::newRow("Load") << "Load1" << "&Load" << true;
    QTest::newRow("Save") << "Save1" << "&Save" << false;
    QTest::newRow("Exit") << "Exit1" << "&Exit" << true;
    QTest::newRow("Camera select, in a disabled menu") << "Camera1" << "&Camera select" << false;
    QTest::newRow("Video Filter") << "VideoFilter1" << "&Video Filter" << false;
    QTest::newRow("Video Settings takes the next free letter") << "VideoSettings1" << "V&ideo Settings" << false;
    QTest::newRow("advanced Video") << "showAdvanced1" << "&advanced Video" << false;
    QTest::newRow("? has no letter") << "N1" << "?" << false;
}

void tst_MainWindow::menu()
{
    QFETCH(QString, name);
    QFETCH(bool, usable);
    auto *action = m_window->findChild<QAction *>(name);
    QVERIFY(action);
    QTEST(action->text(), "caption");
    auto *menu = qobject_cast<QMenu *>(action->parent());
    QVERIFY(menu);
    QCOMPARE(action->isEnabled() && menu->menuAction()->isEnabled(), usable);
    QVERIFY(action->shortcut().isEmpty());
}

void tst_MainWindow::controlsStayInPlaceWhenMaximised()
{
    m_window->resize(1600, 1000);
    QTRY_COMPARE(m_window->findChild<QWidget *>("Panel2")->width(), 1600);
    QCOMPARE(m_window->findChild<QWidget *>("Image1")->geometry(), QRect(368, 8, 649, 531));
    QCOMPARE(m_window->findChild<QWidget *>("GroupBox3")->geometry(), QRect(184, 440, 169, 97));
    QCOMPARE(m_window->statusBar()->width(), 1600);
    QCOMPARE(m_window->statusBar()->geometry().bottom(), m_window->rect().bottom());
}

void tst_MainWindow::closeConfirmation_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Yes") << Answer([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); }) << true;
    QTest::newRow("No") << Answer([](QMessageBox *box) { box->button(QMessageBox::No)->click(); }) << false;
    QTest::newRow("Enter takes the default Yes") << Answer([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); }) << true;
    QTest::newRow("Escape answers No") << Answer([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); }) << false;
    QTest::newRow("the box's close button lets it close") << Answer([](QMessageBox *box) { box->close(); }) << true;
}

void tst_MainWindow::closeConfirmation()
{
    QFETCH(Answer, answer);
    QFETCH(bool, closes);
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    answerNextBox([&](QMessageBox *box) {
        text = box->text();
        icon = box->icon();
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
        answer(box);
    });
    QCOMPARE(m_window->close(), closes);
    QCOMPARE(text, QStringLiteral("Do you realy want to close the Videoplayer Demo?"));
    QCOMPARE(icon, QMessageBox::Question);
    QCOMPARE(m_window->isVisible(), !closes);
}

void tst_MainWindow::exitAsksToo()
{
    bool asked = false;
    answerNextBox([&](QMessageBox *box) {
        asked = true;
        box->button(QMessageBox::No)->click();
    });
    m_window->findChild<QAction *>("Exit1")->trigger();
    QVERIFY(asked);
    QVERIFY(m_window->isVisible());
}

void tst_MainWindow::playGoesOnWhileTheConfirmationIsOpen()
{
    auto *timer = m_window->findChild<QTimer *>("TimerPlay");
    QTest::keyClick(m_window.get(), Qt::Key_0, Qt::KeypadModifier);
    QVERIFY(timer->isActive());
    answerNextBox([&](QMessageBox *box) {
        // Ticks keep coming while the question waits.
        QTRY_VERIFY(m_window->state().CurrentFrame >= 2);
        box->button(QMessageBox::No)->click();
    });
    QVERIFY(!m_window->close());
    QVERIFY(timer->isActive());
}

void tst_MainWindow::aboutBox()
{
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    answerNextBox([&](QMessageBox *box) {
        text = box->text();
        icon = box->icon();
        box->accept();
    });
    m_window->N1Click();
    QCOMPARE(icon, QMessageBox::Information);
    const QStringList lines = text.split('\n');
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], QStringLiteral("Tavrel - Version 2006"));
    QCOMPARE(lines[1], QString(34, '-'));
    QCOMPARE(lines[2], QString());

    // The owner's notice: the copyright as the licence file states it, and the licence named.
    QFile licence(QStringLiteral(TAVREL_LICENSE));
    QVERIFY(licence.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList licenceLines = QString::fromUtf8(licence.readAll()).split('\n');
    QCOMPARE(licenceLines.value(0), QStringLiteral("MIT License"));
    QVERIFY2(licenceLines.contains(lines[3]), qPrintable(lines[3]));
    QVERIFY2(lines[4].contains(QStringLiteral("MIT License")) && lines[4].contains(QStringLiteral("LICENSE")), qPrintable(lines[4]));
}

void tst_MainWindow::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a full stop is added") << "Not a JPEG file: starts with 0x74 0x68" << "Not a JPEG file: starts with 0x74 0x68.";
    QTest::newRow("none after a full stop") << "Bad data." << "Bad data.";
    QTest::newRow("none after a closing parenthesis") << "Bogus marker (0x01)" << "Bogus marker (0x01)";
    QTest::newRow("none after a hyphen") << "frame -" << "frame -";
    QTest::newRow("one after a slash") << "in /tmp/" << "in /tmp/.";
    QTest::newRow("one after a letter") << "Premature end of JPEG file" << "Premature end of JPEG file.";
    QTest::newRow("empty message") << "" << ".";
}

void tst_MainWindow::errorBoxText()
{
    QFETCH(QString, message);
    QTEST(::errorBoxText(message), "shown");
}

void tst_MainWindow::accessKeys_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("marked");
    QTest::newRow("first free character") << QStringList{"Video Filter", "Video Settings"} << QStringList{"&Video Filter", "V&ideo Settings"};
    QTest::newRow("case does not matter") << QStringList{"advanced", "Adobe"} << QStringList{"&advanced", "A&dobe"};
    QTest::newRow("digits count, signs do not") << QStringList{"?", "1. go"} << QStringList{"?", "&1. go"};
    QTest::newRow("ampersands are kept as text") << QStringList{"A&B", "AB"} << QStringList{"&A&&B", "A&B"};
    QTest::newRow("nothing left") << QStringList{"ab", "ba", "ab"} << QStringList{"&ab", "&ba", "ab"};
}

void tst_MainWindow::accessKeys()
{
    QFETCH(QStringList, captions);
    QTEST(withAccessKeys(captions), "marked");
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
