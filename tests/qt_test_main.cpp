// GoogleTest main of the Qt widget tests: one QApplication for all of them, on the
// offscreen platform unless the environment names another.

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// The offscreen platform reports every window it cannot size from hints; that says nothing
// about the program under test.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains("propagateSizeHints") || message.contains("XDG_RUNTIME_DIR")) return;
    qt_message_output(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(quietHandler);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
