#include "batch.h"
#include "datamodule.h"
#include "prompter.h"
#include "tfload.h"

#include "platform/widgets/prompt.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    // The nightly run needs no display.
    if (loader::wantsBatch(arguments)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Rivlo"));
        return loader::runBatch(arguments);
    }

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Rivlo"));
    widgets::MessageBoxPrompter prompter(QString::fromUtf16(loader::kApplicationTitle));
    std::unique_ptr<loader::TDM> dm;
    try {
        dm = loader::TDM::openAlias();
    } catch (const store::Error &e) {
        prompter.error(e.message(), {});
        return 1;
    }
    loader::DialogLoginPrompt login;
    loader::TFLoad window(*dm, prompter, login);
    window.exec();
    return window.failed() ? 1 : 0;
}
