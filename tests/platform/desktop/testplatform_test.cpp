// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/doubles/testplatform.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace platform;

namespace {

// A small window that asks before it acts, as the program's windows do.
class ConfirmingWindow : public QWidget {
public:
    // Keeps a reference to the platform in the click handler, so the platform has to outlive the
    // window. Widgets and layout belong to the window and go with it.
    explicit ConfirmingWindow(Platform& platform)
    {
        auto* layout = new QVBoxLayout(this);
        auto* button = new QPushButton(QStringLiteral("&Remove"), this);
        // The object names are how the test finds the button and the label, as the class gives no
        // access to them.
        button->setObjectName(QStringLiteral("cmdRemove"));
        m_state = new QLabel(QStringLiteral("kept"), this);
        m_state->setObjectName(QStringLiteral("lblState"));
        layout->addWidget(button);
        layout->addWidget(m_state);
        connect(button, &QPushButton::clicked, this, [this, &platform] {
            // The answer to the notice is dropped. It is there to show that a message with only Ok
            // does not use up an answer meant for the question.
            platform.messageBox().show(this, QStringLiteral("Velmarin"),
                                       QStringLiteral("A notice first."), MessageIcon::Information,
                                       MessageButtons::Ok);
            if (platform.messageBox().show(this, QStringLiteral("Velmarin"),
                                           QStringLiteral("Remove it?"), MessageIcon::Question,
                                           MessageButtons::YesNo) == MessageAnswer::Yes)
                m_state->setText(QStringLiteral("removed"));
        });
    }

private:
    QLabel* m_state = nullptr;
};

} // namespace

Q_DECLARE_METATYPE(platform::MessageAnswer)

class TestPlatformTest : public QObject {
    Q_OBJECT

private slots:
    void question_scriptedAnswerDecides_data();
    void question_scriptedAnswerDecides();
    void dialogs_answerInOrderThenCancel();
    void settings_matchKeysWithoutCaseAndRecordOrder();
};

void TestPlatformTest::question_scriptedAnswerDecides_data()
{
    QTest::addColumn<QList<MessageAnswer>>("script");
    QTest::addColumn<QString>("state");

    QTest::newRow("yes") << QList<MessageAnswer>{MessageAnswer::Yes} << "removed";
    QTest::newRow("no") << QList<MessageAnswer>{MessageAnswer::No} << "kept";
    // With no answer waiting, a question is answered Yes, so a test need script only the answers
    // that matter to it.
    QTest::newRow("nothing scripted answers yes") << QList<MessageAnswer>{} << "removed";
}

// Scripts the answers, clicks the button and then checks both the effect on the window and the
// record of what was shown.
void TestPlatformTest::question_scriptedAnswerDecides()
{
    QFETCH(QList<MessageAnswer>, script);
    QFETCH(QString, state);

    // Declared before the window, so it is destroyed after it and the handler's reference stays
    // valid.
    TestPlatform platform;
    for (MessageAnswer answer : script)
        platform.messageBox().answerNextQuestion(answer);
    ConfirmingWindow window(platform);
    window.show();

    // The click runs the handler before it returns, and the test message box does not wait for
    // anyone, so both messages are on record afterwards.
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdRemove")), Qt::LeftButton);

    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblState"))->text(), state);
    QCOMPARE(platform.messageBox().unusedAnswers(), 0); // the notice took none
    const QList<TestMessageBox::Shown>& shown = platform.messageBox().shown();
    // Two entries, the notice and the question. The count comes first because the checks below
    // index the second entry.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[1].parent, &window);
    QCOMPARE(shown[1].title, QStringLiteral("Velmarin"));
    QCOMPARE(shown[1].text, QStringLiteral("Remove it?"));
    QCOMPARE(shown[1].icon, MessageIcon::Question);
    QCOMPARE(shown[1].buttons, MessageButtons::YesNo);
}

void TestPlatformTest::dialogs_answerInOrderThenCancel()
{
    TestPlatform platform;
    TestDialogs& dialogs = platform.dialogs();
    dialogs.answerSaveFile(QStringLiteral("/tmp/a.txt"));
    // An empty optional scripts a cancel in the middle of the queue, which must not end it: the
    // answer after it is still given.
    dialogs.answerSaveFile(std::nullopt);
    dialogs.answerSaveFile(QStringLiteral("/tmp/b.txt"));

    const SaveFileRequest request{QStringLiteral("Save"), QStringLiteral("/home"), {}};
    QCOMPARE(dialogs.saveFileName(nullptr, request), std::optional<QString>("/tmp/a.txt"));
    QCOMPARE(dialogs.saveFileName(nullptr, request), std::nullopt);
    QCOMPARE(dialogs.saveFileName(nullptr, request), std::optional<QString>("/tmp/b.txt"));
    // The fourth call finds the queue empty and counts as cancelled, unlike a message box
    // question, which falls back to Yes.
    QCOMPARE(dialogs.saveFileName(nullptr, request), std::nullopt);
    // Cancelled calls are recorded too, so there are four requests for three answers.
    QCOMPARE(dialogs.saveFileRequests().size(), 4);
    QCOMPARE(dialogs.saveFileRequests().first(), request);

    // Each kind of dialog keeps its own answers.
    dialogs.answerPrinter(PrintChoice{QStringLiteral("desk"), 3, {}});
    // A printer answer is waiting, yet the colour dialog is cancelled, and the printer dialog
    // still gets its answer afterwards.
    QCOMPARE(dialogs.chooseColor(nullptr, 255), std::nullopt);
    QCOMPARE(dialogs.choosePrinter(nullptr, 1), (std::optional<PrintChoice>({"desk", 3, {}})));
    QCOMPARE(dialogs.colorRequests(), QList<qint32>{255});
}

void TestPlatformTest::settings_matchKeysWithoutCaseAndRecordOrder()
{
    TestPlatform platform;
    TestSettingsStore& store = platform.settings();
    const QString app = QStringLiteral("morvak"), section = QStringLiteral("Settings");
    // Puts a value in place as if stored earlier. It does not count as a write, so it is missing
    // from the written keys below.
    store.preset(app, section, QStringLiteral("Forecolor"), QStringLiteral("255"));

    QCOMPARE(store.ReadSetting(app, section, QStringLiteral("FORECOLOR"), QStringLiteral("0")),
             QStringLiteral("255"));
    // A third spelling of the same key replaces the preset value instead of adding an entry:
    // reading "Forecolor" then gives 65280.
    store.WriteSetting(app, section, QStringLiteral("ForeColor"), QStringLiteral("65280"));
    store.WriteSetting(app, section, QStringLiteral("Communityname"), QStringLiteral("Orm"));
    QCOMPARE(store.ReadSetting(app, section, QStringLiteral("Forecolor"), {}),
             QStringLiteral("65280"));
    QCOMPARE(store.ReadSetting(app, section, QStringLiteral("CommunityName"), {}),
             QStringLiteral("Orm"));
    // Nothing is stored under this key, so the caller's default comes back.
    QCOMPARE(store.ReadSetting(app, section, QStringLiteral("FontName"), QStringLiteral("Times")),
             QStringLiteral("Times"));

    // Matching ignores case, but the record keeps each key as the caller spelled it, in the order
    // of the calls.
    QCOMPARE(store.writtenKeys(), (QStringList{"ForeColor", "Communityname"}));
    QCOMPARE(store.readKeys(),
             (QStringList{"FORECOLOR", "Forecolor", "CommunityName", "FontName"}));
    // The record holds the value handed out, even when it was the default.
    QCOMPARE(store.reads().last().value, QStringLiteral("Times"));
    // Reading and writing alone do not count as a sync.
    QCOMPARE(store.syncs(), 0);
}

QTEST_MAIN(TestPlatformTest)
#include "testplatform_test.moc"
