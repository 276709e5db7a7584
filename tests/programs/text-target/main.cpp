// A stand-in for the application the user dictates into: one window with a
// text field, accessibility forced on. Prints "ready <window id>" once the
// field is on screen and "text <json string>" after every change of it.
//
//   vocelle_text_target [--multi] [--text TEXT] [--placeholder TEXT] [--password]
//                       [--copy TEXT]   (puts TEXT on the clipboard)
#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

static void say(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

static void report(const QString& text)
{
    say("text " + QJsonDocument(QJsonArray {text}).toJson(QJsonDocument::Compact));
}

int main(int argc, char** argv)
{
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vocelle-text-target"));

    const QStringList args = app.arguments();
    auto option = [&](const QString& name) {
        const int i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
    };

    QWidget window;
    window.setWindowTitle(QStringLiteral("Text target"));
    auto* layout = new QVBoxLayout(&window);
    QWidget* field = nullptr;
    if (args.contains(QStringLiteral("--multi"))) {
        auto* edit = new QTextEdit;
        edit->setPlainText(option(QStringLiteral("--text")));
        edit->setPlaceholderText(option(QStringLiteral("--placeholder")));
        QObject::connect(edit, &QTextEdit::textChanged, [edit] { report(edit->toPlainText()); });
        field = edit;
    } else {
        auto* edit = new QLineEdit;
        edit->setText(option(QStringLiteral("--text")));
        edit->setPlaceholderText(option(QStringLiteral("--placeholder")));
        if (args.contains(QStringLiteral("--password")))
            edit->setEchoMode(QLineEdit::Password);
        QObject::connect(edit, &QLineEdit::textChanged, [](const QString& t) { report(t); });
        field = edit;
    }
    field->setObjectName(QStringLiteral("field"));
    layout->addWidget(field);
    window.resize(400, 120);
    window.show();
    field->setFocus();
    if (args.contains(QStringLiteral("--copy")))
        QApplication::clipboard()->setText(option(QStringLiteral("--copy")));

    // Give the accessibility bridge a moment to register before announcing.
    QTimer::singleShot(300, [&window] { say("ready " + QByteArray::number(quint64(window.winId()))); });
    return app.exec();
}
