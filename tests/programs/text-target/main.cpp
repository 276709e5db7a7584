// A stand-in for the application the user dictates into: one window with a
// text field, accessibility forced on. Prints "ready <window id>" once the
// field is on screen and "text <json string>" after every change of it.
//
//   vocelle_text_target [--multi] [--text TEXT] [--placeholder TEXT] [--password]
//                       [--copy TEXT]   (puts TEXT on the clipboard; on
//                                        Wayland once the window is active)
//                       [--with-image]  (a small PNG picture beside the
//                                        copied text)
//                       [--report-clipboard] (prints "clipboard <json string>"
//                                        whenever the clipboard's text changes,
//                                        then "clipboard-image <SHA-1>" of its
//                                        PNG picture, "" without one)
//                       [--quick]       (a Qt Quick TextArea, caret at the end)
//                       [--chat]        (a chat's message field: Return sends
//                                        what is written, printed as "sent
//                                        <json string>", and empties it;
//                                        Shift+Return adds a line)
//                       [--report-keys] (prints "key <name>" for every key
//                                        pressed in the field, its modifiers
//                                        first: "key Shift+Meta+Esc")
#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QMimeData>
#include <QClipboard>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMimeData>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <memory>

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

// Logs the key presses that reach the field.
class KeyReport final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            say("key " + QKeySequence(key->keyCombination()).toString().toUtf8());
        }
        return QObject::eventFilter(watched, event);
    }
};

// The picture --with-image copies: 16 × 8 dark cyan, as PNG.
static QByteArray picture()
{
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    return png.data();
}

class ChatField final : public QTextEdit {
protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
            say("sent " + QJsonDocument(QJsonArray {toPlainText()}).toJson(QJsonDocument::Compact));
            clear();
            return;
        }
        QTextEdit::keyPressEvent(event);
    }
};

// The QML window reports its text through console.log.
static int runQuick(QApplication& app, const QString& text)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& msg) {
        if (msg.startsWith(QLatin1String("text ")))
            say(msg.toUtf8());
        else
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("initialText"), text);
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 400; height: 160; visible: true; title: "Qt Quick target"
    TextArea {
        objectName: "field"
        anchors.fill: parent
        focus: true
        text: initialText
        Component.onCompleted: cursorPosition = length
        onTextChanged: console.log("text " + JSON.stringify([text]))
    }
})");
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 1;
    QTimer::singleShot(300, window, [window] { say("ready " + QByteArray::number(quint64(window->winId()))); });
    return app.exec();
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

    if (args.contains(QStringLiteral("--quick")))
        return runQuick(app, option(QStringLiteral("--text")));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Text target"));
    auto* layout = new QVBoxLayout(&window);
    QWidget* field = nullptr;
    const bool chat = args.contains(QStringLiteral("--chat"));
    if (chat || args.contains(QStringLiteral("--multi"))) {
        auto* edit = chat ? new ChatField : new QTextEdit;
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
    KeyReport keyReport;
    if (args.contains(QStringLiteral("--report-keys")))
        field->installEventFilter(&keyReport);
    layout->addWidget(field);
    window.resize(400, 120);
    window.show();
    field->setFocus();
    if (args.contains(QStringLiteral("--copy"))) {
        // A Wayland compositor takes a new clipboard only from the window
        // with the keyboard: copied once the window is active.
        // With --copy-png FILE, an image goes with the text.
        const QString copied = option(QStringLiteral("--copy"));
        QByteArray png;
        if (QFile image(option(QStringLiteral("--copy-png"))); image.open(QIODevice::ReadOnly))
            png = image.readAll();
        else if (args.contains(QStringLiteral("--with-image")))
            png = picture();
        const auto copy = [copied, png, done = std::make_shared<bool>(false)] {
            if (!*done) {
                auto* data = new QMimeData;
                data->setText(copied);
                if (!png.isEmpty())
                    data->setData(QStringLiteral("image/png"), png);
                QApplication::clipboard()->setMimeData(data);
            }
            *done = true;
        };
        if (QGuiApplication::platformName() == QLatin1String("wayland")) {
            QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [copy](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    QTimer::singleShot(100, copy);
            });
        } else {
            copy();
        }
    }
    if (args.contains(QStringLiteral("--report-clipboard"))) {
        // Its text, and its PNG image in base64 ("" without one).
        QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, [] {
            const QMimeData* data = QApplication::clipboard()->mimeData();
            const QByteArray png = data ? data->data(QStringLiteral("image/png")) : QByteArray();
            say("clipboard "
                + QJsonDocument(QJsonArray {QApplication::clipboard()->text(), QString::fromLatin1(png.toBase64())})
                      .toJson(QJsonDocument::Compact));
            say("clipboard-image "
                + (png.isEmpty() ? QByteArray() : QCryptographicHash::hash(png, QCryptographicHash::Sha1).toHex()));
        });
    }

    // Give the accessibility bridge a moment to register before announcing.
    QTimer::singleShot(300, [&window] { say("ready " + QByteArray::number(quint64(window.winId()))); });
    return app.exec();
}
