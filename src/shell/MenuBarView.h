#pragma once

#include "audio/AudioInputDevice.h"
#include "insertion/PermissionProblem.h"
#include "llm/CleanupStyles.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class DictationModel;
class QMenu;

// The tray item's menu: the everyday commands of the session object, the
// microphone and cleanup-style choices, the status and warnings, the update
// row and Quit. Holds no state but two short-lived list caches; `build`
// reads everything afresh from the session object.
class MenuBarView : public QObject {
    Q_OBJECT
public:
    // Where the lists come from and where the actions that leave the
    // session object go.
    struct Actions {
        std::function<std::vector<AudioInputDevice>()> inputs;
        std::function<QList<CleanupStyles::Choice>()> styles;
        std::function<double()> monotonicSeconds;
        std::function<void()> openAskAI;
        std::function<void()> openBrainstorm;
        std::function<void()> openMain;
        std::function<void(PermissionProblem)> fixPermission;
        // The update row: the framework's own check when it runs, else the
        // download page.
        std::function<void()> openUpdate;
        // A newer program installed while this one runs: the restart row.
        std::function<bool()> updateInstalled;
        std::function<void()> restart;
        std::function<void()> quit;
    };

    MenuBarView(DictationModel* model, Actions actions, QObject* parent = nullptr);

    const Actions& actions() const { return actions_; }
    // Replaces the menu's items by the current ones.
    void build(QMenu& menu);

    // The cached lists: fetched anew once they are 3 s old.
    std::vector<AudioInputDevice> cachedInputs();
    QList<CleanupStyles::Choice> cachedStyles();
    // The selected style's name, "Custom (deleted)" when none matches.
    QString styleName();

private:
    void micOptions(QMenu& menu);
    void styleOptions(QMenu& menu);
    double now() const;
    // The keys of shortcut `id` as a row shows them, or that the shortcut is
    // not heard.
    QString shortcutText(quint32 id, const QString& keys) const;

    QPointer<DictationModel> model_;
    Actions actions_;
    struct MicCache {
        double at = 0;
        std::vector<AudioInputDevice> list;
    };
    struct StyleCache {
        double at = 0;
        QList<CleanupStyles::Choice> list;
    };
    std::optional<MicCache> micCache_;
    std::optional<StyleCache> styleCache_;
};
