#pragma once

#include <QString>

// Texts worded for this desktop where the look's own wording names another
// system's keys, places or features. Every such text lives here, so they can
// be read and reviewed together; screens take them from here rather than
// spelling them out, QML through the PlatformWording singleton
// (ui/PlatformWordingQml.h). Grouped by the screen that shows them.
namespace PlatformWording {

// ---- Shortcut keys ------------------------------------------------------
// Modifier keys, in the order a shortcut shows them ("Ctrl+Alt+Shift+Super+K").
inline constexpr const char* controlKey = "Ctrl";
inline constexpr const char* optionKey = "Alt";
inline constexpr const char* shiftKey = "Shift";
inline constexpr const char* commandKey = "Super";
// KDE Plasma names the same key Meta and puts it first ("Meta+Shift+K"), as
// its own shortcut settings show it.
inline constexpr const char* commandKeyKde = "Meta";
// Joins the modifiers and the key of a shortcut.
inline constexpr const char* shortcutJoin = "+";
// The key left of the backspace position on other keyboards' layouts.
inline constexpr const char* deleteBackwardKey = "Backspace";

// ---- Ask AI window ------------------------------------------------------
// The on-device model stands where the Ask AI texts name another system's
// model and the machine it runs on (UTF-8).
// The assistant's instructions to the model.
inline constexpr const char* assistantInstructions
    = "You are Vocelle's built-in assistant, running entirely on this computer through the on-device model \u2014 "
      "no cloud, no network. Have a natural, helpful, concise conversation: answer questions, help write and edit, "
      "brainstorm, explain. Skip filler openers like \"Sure\" or \"Certainly\" and just respond. Use short "
      "paragraphs or lists when they make the answer clearer.";
// The reply to a message while the model is missing.
inline constexpr const char* askAINeedsModel
    = "Ask AI needs the on-device model \u2014 it is downloaded the first time it's needed; start a new chat once "
      "it's ready.";
// The empty Ask AI window, with and without the model.
inline constexpr const char* chatRunsOnDevice
    = "This runs entirely on this computer through the on-device model \u2014 nothing leaves it. It's a small, fast "
      "model, so think of it as a writing helper, not a search engine.";
inline constexpr const char* chatModelMissingTitle = "The on-device model isn't available";
// Under a conversation, when the model went away while it was on screen.
inline constexpr const char* chatModelGone
    = "The on-device model isn't available any more, so this chat can't go on until it's back. Dictation and "
      "cleanup still work without it.";
// The message field's placeholder meanwhile.
inline constexpr const char* chatFieldWithoutModel = "Waiting for the on-device model";
inline constexpr const char* chatModelMissingBody
    = "The chat needs the on-device model, which is downloaded the first time it's needed. Dictation and cleanup "
      "still work without it.";

// ---- Support report (Diagnostics) --------------------------------------------
// The label of the operating system's line: the system's name.
inline constexpr const char* diagnosticsSystemLabel = "Linux";
// The label of the machine's line (model, processor, memory).
inline constexpr const char* diagnosticsComputerLabel = "Computer";
// The label of the language model's line: the system's own model.
inline constexpr const char* diagnosticsModelLabel = "On-device model";

// ---- Home screen -------------------------------------------------------------
// The Ask AI tile's help: the system's own language model.
inline constexpr const char* homeAskAIHelp = "Open a chat with the on-device model — runs on-device";
// The model line's privacy note: the user's machine.
inline constexpr const char* homeModelPrivacy = "on-device · nothing leaves this computer";
// The paste banner's message, before the advice on what is missing: no per-app privacy switch here.
inline constexpr const char* homePasteFallback
    = "Dictations are copied to the clipboard instead of typed at your cursor.";
// The same where the desktop refused the keyboard and lets nothing of ours
// in the background set the clipboard (GNOME on Wayland): the advice after
// it says where the dictation waits.
inline constexpr const char* homeNotTyped = "Dictations are not typed at your cursor.";

// ---- Permission banners and rows (home screen, General settings) ---------
// What helps when no microphone can be recorded: the desktop's sound settings.
inline constexpr const char* permissionMicrophoneAdvice
    = "No microphone can be recorded. Check that an input device is plugged in "
      "and not muted in the sound settings.";
// What helps without an X server: the session the app types into.
inline constexpr const char* permissionNoXServerAdvice
    = "Vocelle needs an X11 session to paste into other apps. Log in to an X11 "
      "session (DISPLAY is not set or the X server cannot be reached).";
// What helps when the Wayland compositor cannot be reached.
inline constexpr const char* permissionNoCompositorAdvice
    = "Vocelle cannot reach the Wayland compositor, so it cannot type into other apps. "
      "Start Vocelle from inside your desktop session (WAYLAND_DISPLAY is not set or the compositor does not answer).";
// What helps when the compositor gives clients no virtual keyboard.
inline constexpr const char* permissionNoVirtualKeyboardAdvice
    = "This desktop gives Vocelle no virtual keyboard, so it cannot press the paste keys. "
      "Dictations are copied to the clipboard for you to paste.";
// What helps without the X server's key-press extension.
inline constexpr const char* permissionNoXTestAdvice
    = "The X server has no XTEST extension, so Vocelle cannot press the paste "
      "keys. Turn XTEST on in the X server's configuration.";
// What helps without the desktop's accessibility service.
inline constexpr const char* permissionNoAccessibilityBusAdvice
    = "The accessibility bus is not running, so Vocelle cannot check or fix its "
      "pastes. Install at-spi2-core and log in again.";
// The same when the program has no session bus, through which the
// accessibility bus is found.
inline constexpr const char* permissionNoSessionBusAdvice
    = "Vocelle started without a session bus, so it cannot reach the accessibility bus to check or fix its "
      "pastes. Start Vocelle from inside your desktop session.";
// What helps while the desktop's accessibility is switched off.
inline constexpr const char* permissionAccessibilityOffAdvice
    = "The desktop's accessibility is switched off, so apps don't show Vocelle their text fields. "
      "Switch it on from here, or in the desktop's accessibility settings.";

// ---- General settings --------------------------------------------------------
// The microphone's caption on the system default: the user's machine.
inline constexpr const char* generalMicCaption = "Follows this computer's input, but skips Bluetooth headsets.";
// The microphone's longer explanation: the user's machine.
inline constexpr const char* generalMicMore
    = "On “System default”, Vocelle follows this computer's input. If a Bluetooth headset such as AirPods connects, it uses your best wired microphone instead, because a Bluetooth microphone is low quality and often silent.";
// The permission row when no X server or XTEST lets the app type: the system's permission.
inline constexpr const char* generalTypingOff = "Typing into other apps is off";
// The smallest speech model's note while neither its built-in copy nor a download is there.
inline constexpr const char* generalBaseModelNote = "~150 MB download";
// The distilled speech model's note: the size of the file fetched here.
inline constexpr const char* generalDistilModelNote = "~1.5 GB download";
// The note under the speech models: where they come from. With the built-in
// model's package installed:
inline constexpr const char* generalModelsBundled
    = "base.en comes with the app; the others are downloaded once from Hugging Face into ~/.vocelle/models.";
// Without it (%1: that package's name):
inline constexpr const char* generalModelsDownloaded
    = "The built-in base.en isn't installed (package %1), so every model is downloaded once from Hugging Face "
      "into ~/.vocelle/models.";
// Without it, with the user's own copy of base.en in the models folder (%1:
// that package's name):
inline constexpr const char* generalModelsOwnCopy
    = "The built-in base.en isn't installed (package %1); your own copy in ~/.vocelle/models is used instead. "
      "The other models are downloaded once from Hugging Face into the same folder.";
// The state of base.en in the model list when that copy is the user's own.
inline constexpr const char* generalOwnCopy = "your copy in ~/.vocelle/models";
// The switch that hides the app's icon: the desktop's taskbar and tray.
inline constexpr const char* generalHideTaskbarIcon = "Hide taskbar icon (tray only)";
// Why that switch is off: the desktop's taskbar and tray. On X11:
inline constexpr const char* generalHideTaskbarIconNote
    = "X11 desktops keep every open window on the taskbar, so Vocelle cannot hide its icon there. Close the window "
      "and Vocelle keeps running in the tray, or minimized where there is no tray; starting Vocelle again brings "
      "the window back.";
// On Wayland desktops with a taskbar (KDE, GNOME's dash):
inline constexpr const char* generalHideTaskbarIconNoteWayland
    = "On Wayland an app cannot take its open window off the taskbar, so Vocelle cannot hide its icon there. Close "
      "the window and Vocelle keeps running in the tray, or minimized where there is no tray; starting Vocelle "
      "again brings the window back.";
// On sway (%1: its name), which has no taskbar and does not minimize windows.
inline constexpr const char* generalHideTaskbarIconNoteNoTaskbar
    = "%1 has no taskbar, so Vocelle has no icon there to hide. Close the window and Vocelle keeps running in the "
      "bar's tray; where the bar shows no tray, the window stays open. Starting Vocelle again brings the window back.";

// ---- The shortcuts on Wayland (General settings, first-run setup) ----------
// Wayland lets no app watch the keys: on wlroots compositors (%1: its name)
// the compositor's own bindings press and release the shortcuts.
inline constexpr const char* shortcutBindingsNote
    = "Wayland lets no app watch the keyboard, so %1 presses the shortcuts for Vocelle. Add these lines "
      "to its configuration (for sway, ~/.config/sway/config) and reload it:";
// The keys (%1: the keys and what they do there) are bound in sway's default
// configuration.
inline constexpr const char* shortcutBindingClash
    = "sway's default configuration already uses %1: these lines replace that binding. To keep it, "
      "choose other keys for that shortcut above (such as Super+Shift+D) and copy the new lines.";
inline constexpr const char* shortcutBindingClashes
    = "sway's default configuration already uses %1: these lines replace those bindings. To keep them, "
      "choose other keys for those shortcuts above and copy the new lines.";
// The same in the first-run setup, which has no shortcut keys to change:
// the settings page has.
inline constexpr const char* shortcutBindingClashFirstRun
    = "sway's default configuration already uses %1: these lines replace that binding. To keep it, "
      "choose other keys for that shortcut in Settings \u2192 General (such as Super+Shift+D) and copy the "
      "new lines there.";
inline constexpr const char* shortcutBindingClashesFirstRun
    = "sway's default configuration already uses %1: these lines replace those bindings. To keep them, "
      "choose other keys for those shortcuts in Settings \u2192 General and copy the new lines there.";
// Elsewhere on Wayland, a custom shortcut of the desktop runs a command on
// the press alone: tap to start and stop.
inline constexpr const char* shortcutToggleNote
    = "Wayland lets no app watch the keyboard. For each line below, add a custom shortcut in the desktop's "
      "keyboard settings: its name, then the keys in brackets, then the command after the colon. Tap to toggle "
      "only: a tap starts and stops dictation or an Ask, and holding the key does nothing more.";
// Where the desktop's global shortcuts hold the keys, Escape is not held
// while a dictation runs: a custom shortcut runs the cancel command.
inline constexpr const char* shortcutCancelNote
    = "Escape can't cancel a dictation here: the desktop would take it from every app. For a key that cancels, "
      "add a custom shortcut in the desktop's keyboard settings with these keys and this command:";
// The home banner until the desktop's binding has pressed the shortcut once.
inline constexpr const char* homeShortcutSetup
    = "On Wayland your desktop presses the dictation shortcut for Vocelle. Add it to the desktop's key "
      "bindings: Settings → General shows the lines to copy.";
// The home banner, the start's one line on the terminal and the support
// report, when the program runs without a session bus.
inline constexpr const char* noSessionBusTitle = "No session bus";
inline constexpr const char* noSessionBus
    = "Vocelle started without a session bus, so shortcut commands (vocelle --hotkey), bringing its window "
      "forward when it is started again, and notifications are off. Start Vocelle from inside your desktop "
      "session.";
// A second start while the running copy cannot be reached on the session
// bus (it started without one, or does not answer): on the terminal and as
// a notification; the bus's own error goes to the terminal only.
inline constexpr const char* alreadyRunningUnreachable
    = "Vocelle is already running, but its window can't be brought forward from here: that copy started "
      "without a session bus, or did not answer. Switch to its window, or quit it and start Vocelle again "
      "from your desktop.";
// The button that copies those lines, and what it says to the screen reader.
inline constexpr const char* shortcutCopyLines = "Copy";
inline constexpr const char* shortcutCopyLinesName = "Copy the lines that set up the shortcut";

// ---- Typing through the desktop portal (KDE Plasma, GNOME on Wayland) -------
// Why GNOME asks at each start, told with the shortcut setup (General
// settings, first-run setup).
inline constexpr const char* remoteDesktopConsentNote
    = "GNOME also asks each time Vocelle starts whether it may use the keyboard (a “Remote desktop” request): "
      "tick “Allow remote interaction” and choose Share, so Vocelle can type your dictations where your cursor is.";
// A dictation the desktop did not let Vocelle type (the user refused the
// keyboard): said so, and where the text can be copied: the pill's Copy,
// or where only a focused window of ours can set the clipboard, the home
// screen's.
inline constexpr const char* keyboardRefusedStatus = "Keyboard not allowed \u2014 copy it";
inline constexpr const char* keyboardRefusedAnnouncement
    = "The desktop did not let Vocelle use the keyboard, so your text was not typed. Press the Copy button to keep "
      "your text.";
inline constexpr const char* keyboardRefusedInAppStatus = "Keyboard not allowed \u2014 copy it in Vocelle";
inline constexpr const char* keyboardRefusedInAppAnnouncement
    = "The desktop did not let Vocelle use the keyboard, so your text was not typed. Open Vocelle and press Copy "
      "beside your latest dictation on the home screen.";
// A dictation that could not be inserted where only a focused window of
// ours can set the clipboard (GNOME on Wayland): the pill's Copy button
// cannot copy it, the home screen's can.
inline constexpr const char* pasteFallbackInAppStatus = "Couldn't insert \u2014 copy it in Vocelle";
inline constexpr const char* pasteFallbackInAppAnnouncement
    = "Couldn't insert. Open Vocelle and press Copy beside your latest dictation on the home screen.";
// What helps while the desktop has not let Vocelle type.
inline constexpr const char* permissionRemoteDesktopAdvice
    = "The desktop has not let Vocelle use the keyboard. Start Vocelle again and allow remote interaction when the "
      "desktop asks; until then dictations are copied to the clipboard.";
// The same where nothing of ours in the background can set the clipboard
// (GNOME on Wayland): where the dictation waits instead.
inline constexpr const char* permissionRemoteDesktopAdviceInApp
    = "The desktop has not let Vocelle use the keyboard. Start Vocelle again and allow remote interaction when the "
      "desktop asks; until then each dictation waits on the home screen, with a Copy button.";

// ---- Dictating settings ------------------------------------------------------
// The auto-submit choice: the keyboard's Alt key.
inline constexpr const char* dictatingHoldAlt = "Hold Alt";
// A target language while the model is missing: the system's own model.
inline constexpr const char* dictatingLanguageNeedsModel
    = "Translating to %1 needs the on-device model, which isn't downloaded and ready yet. "
      "After that it works offline here.";
// The translate switch's explanation: the user's machine and the system's own model.
// Why "Press Return afterwards" is off on Wayland: held keys cannot be seen.
inline constexpr const char* dictatingAutoSubmitWayland
    = "Not on Wayland: it tells no app which keys you hold, so Vocelle can't see Shift or Alt as you finish. "
      "Press Return yourself, or use an X11 session.";
inline constexpr const char* dictatingTranslateMore
    = "Vocelle cleans up what you said, then translates it on this computer with the on-device model. To translate only now and then, leave this off and use the Translate shortcut in Settings → General.";
// A target language that cannot be translated to: the user's machine.
inline constexpr const char* dictatingLanguageUnsupported = "%1 isn't available on this computer.";
// The mute switch's explanation: the user's machine.
inline constexpr const char* dictatingMuteMore
    = "While you dictate, Vocelle lowers this computer's output volume so background audio doesn't compete with your voice, then restores it the moment you stop.";

// ---- Privacy & data settings -------------------------------------------------
// The page's blurb: the user's machine.
inline constexpr const char* privacyBlurb = "What Vocelle keeps on this computer. None of it is ever uploaded.";
// The history switch's explanation: the user's machine.
inline constexpr const char* privacyHistoryMore
    = "On, every dictation is saved to ~/.vocelle/history.json on this computer. Off, Vocelle pastes the text and forgets it. Turning it off doesn't delete what's already there; History → Clear all does that.";
// The training log switch's explanation: the user's machine.
inline constexpr const char* privacyTrainingLogMore
    = "When on, each dictation's text is saved to training_log.jsonl on this computer, so you could tune the models yourself. It never leaves this computer. History → Clear all erases the log and any clips.";
// The button that shows a file: the system's file manager.
inline constexpr const char* privacyShowInFiles = "Show in Files";

// ---- Appearance settings -----------------------------------------------------
// The note while the desktop asks for high contrast: the system's contrast setting.
inline constexpr const char* appearanceHighContrastNote
    = "The desktop's “high contrast” setting is on, so Vocelle is showing the high-contrast version of this theme. Turn that off in the desktop's accessibility settings to see the theme as picked.";
// The wide screen typeface's description: the system that ships it.
inline constexpr const char* appearanceVerdanaDescription
    = "A classic wide screen face. Large letters, loose spacing, dated look.";
// The preview's sample paragraph: the user's machine.
inline constexpr const char* appearanceSampleText
    = "Press your shortcut anywhere, say what you mean, and Vocelle writes it at your cursor. It runs entirely on this computer, so nothing you dictate ever leaves it — no account, no upload, no waiting on a server.";
// The text size's caption: the system's larger-text setting.
inline constexpr const char* appearanceTextSizeCaption = "Applies everywhere, on top of the desktop's own text size.";

// ---- About settings ----------------------------------------------------------
// The update check's explanation, before the website's host: the user's machine.
inline constexpr const char* aboutCheckExplanationStart
    = "Vocelle transcribes and cleans up on this computer. The update check reads a version list from";
// The update check's explanation, after the host: how a new version and the models arrive here.
inline constexpr const char* aboutCheckExplanationEnd
    = " and never downloads a new version by itself: its link opens the download page. Speech models come once from Hugging Face when you choose them.";
// What the support report holds: the operating system's name.
inline constexpr const char* aboutDiagnosticsMore
    = "“Copy diagnostics” gathers your version, system, permissions and microphone setup so we can help quickly. Nothing is sent unless you send it.";

// ---- Cleanup settings and the style editor -----------------------------------
// Cleanup without a language model: the system's own model.
inline constexpr const char* cleanupUnavailableNote
    = "Cleanup needs the on-device model to be ready. Until then, dictations come through as the raw transcript.";
// Where cleanup runs: the user's machine and the system's own model.
inline constexpr const char* cleanupRunsOnDevice
    = "Cleanup runs on this computer with the on-device model: private, with no network. If the on-device model refuses a phrase, that dictation is left as the raw transcript.";
// Which apps tone follows: the mail, office and chat apps of this desktop.
inline constexpr const char* cleanupToneApps
    = "Wording leans slightly formal when you dictate into Thunderbird, Evolution, Geary, KMail or LibreOffice, and slightly casual in Slack, Discord, Element, WhatsApp, Telegram and Signal.";
// Why rules for apps help: the system's mail app.
inline constexpr const char* cleanupRulesMore
    = "Polished prose in your mail app, raw text in your terminal, your own style in Slack: with a rule you never have to switch styles before you talk. Apps without a rule use the style above.";
// Drafting without a language model: the system's own model.
inline constexpr const char* styleEditorUnavailableNote
    = "Needs the on-device model. You can still write and save instructions by hand \u2014 they'll work once it's ready.";

// ---- First-run setup ---------------------------------------------------------
// The privacy step's heading: the user's machine.
inline constexpr const char* onboardingPrivacyTitle = "Your voice never leaves this computer";
// Where recognition and cleanup run: this computer's own processor.
inline constexpr const char* onboardingPrivacyOnDevice
    = "Transcription and cleanup run entirely on-device, on this computer's own processor.";
// The permissions step's lead: the desktop asks for nothing, the app checks.
inline constexpr const char* onboardingPermissionsLead
    = "Vocelle checks both for you. The microphone is the one Vocelle genuinely can't work without.";
// The accessibility row's button: the app switches the desktop's accessibility on itself.
inline constexpr const char* onboardingAccessibilityAction = "Turn On";
// The note after skipping accessibility: the paste keys and the places that
// really exist here (the General page's fix, the About page's setup button).
inline constexpr const char* onboardingSkippedNote
    = "Without Accessibility, Vocelle copies each dictation to your clipboard and you press Ctrl+V yourself. "
      "Turn it on whenever you like with Fix… in Settings → General, or run this setup again from "
      "Settings → About.";

// The closing tips where the desktop's key bindings run the shortcuts, until
// one of them has (%1: the dictation shortcut).
inline constexpr const char* onboardingDictateTipAddFirst
    = "Add the shortcuts to your desktop as Settings \u2192 General shows, then press %1 in any app to dictate.";
// On Wayland Escape is not Vocelle's to hold while a dictation runs: the
// pill's cancel button, and the cancel key once the desktop binds it (%1).
inline constexpr const char* onboardingCancelTipWayland
    = "To cancel a recording, click \u00d7 on the pill, or press %1 once it is one of your desktop's shortcuts.";

// ---- Shortcuts and dictation status ------------------------------------------
// The status of an Ask without a language model: the system's own model.
inline constexpr const char* askNeedsModel = "Ask needs the on-device language model";
// The end of the blocked-shortcut warning: the modifier keys that still work.
inline constexpr const char* secureInputAdvice = ", or add Ctrl or Super to the shortcut.";

} // namespace PlatformWording
