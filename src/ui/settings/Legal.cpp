#include "ui/settings/Legal.h"

#include "shell/Diagnostics.h"
#include "shell/UpdateCheck.h"

namespace Legal {

// The build's own settings, the ones the update check and the mail draft use.
QString supportEmail()
{
    return Diagnostics::supportAddress();
}

QString websiteHost()
{
    return UpdateCheck::webHost();
}

const QString& privacy()
{
    static const QString text = QStringLiteral(
        "VOCELLE — PRIVACY POLICY\n"
        "Effective: December 2026\n"
        "\n"
        "The short version: everything Vocelle does with your voice and your words happens on your computer. "
        "There is no account, no analytics and no tracking. Nothing you dictate is ever sent anywhere.\n"
        "\n"
        "WHAT THE APP COLLECTS\n"
        "Nothing is collected by us. Vocelle keeps its settings, your dictation history (unless you turn it off), "
        "your personal dictionary, snippets, custom styles and, only if you switch it on, a training log with "
        "optional audio clips. All of it stays in a folder on your computer.\n"
        "\n"
        "HOW YOUR DICTATION IS PROCESSED\n"
        "Speech is turned into text by a speech model that runs on your computer. The text is cleaned up by a "
        "language model that also runs on your computer, then typed or pasted into the app you were using. No "
        "audio and no text leaves your computer at any step.\n"
        "\n"
        "MICROPHONE\n"
        "Vocelle records only while you hold or toggle your dictation shortcut, and only from the input device you "
        "chose. Recordings are temporary files that are deleted after use, unless you ask the training log to keep "
        "audio clips.\n"
        "\n"
        "ACCESSIBILITY PERMISSION\n"
        "To type into other apps Vocelle sends key presses through the X server and reads the text field you "
        "dictated into through the desktop's accessibility service, to check that your text arrived and to learn "
        "the corrections you make. It reads nothing else and stores only what this policy lists.\n"
        "\n"
        "WHEN THE APP GOES ONLINE\n"
        "Vocelle connects to the internet for two things only. It downloads the speech and language models it "
        "needs from Hugging Face (huggingface.co), once each, when you first use or choose them. And, while "
        "automatic checks are on, it reads a list of versions from %1 about once a day to "
        "tell you when a new version exists. These requests carry no dictation, no settings and no identifier "
        "beyond what every web request carries, such as your IP address.\n"
        "\n"
        "OUR WEBSITE\n"
        "The website %1 serves downloads and the version list. Its server keeps ordinary "
        "access logs for a short time to keep the service running, and uses no tracking cookies.\n"
        "\n"
        "THIRD PARTIES\n"
        "We sell and share nothing, because we have nothing. Hugging Face serves the model files under its own "
        "privacy policy. Your e-mail provider handles any message you send us.\n"
        "\n"
        "YOUR CONTROL\n"
        "Everything Vocelle keeps lives in ~/.vocelle/ in your home folder, downloaded models in "
        "~/.vocelle/models/. Settings → Privacy & data turns each kind of keeping off, History → Clear all erases "
        "the history, the training log and its clips, and deleting the folder erases everything.\n"
        "\n"
        "CHILDREN\n"
        "Vocelle is not directed at children under 13 and collects nothing from anyone.\n"
        "\n"
        "CHANGES\n"
        "If this policy changes, the new version comes with an update of the app and carries a new effective "
        "date.\n"
        "\n"
        "CONTACT\n"
        "Questions about privacy: %2\n").arg(websiteHost(), supportEmail());
    return text;
}

const QString& terms()
{
    static const QString text = QStringLiteral(
        "VOCELLE — TERMS OF USE\n"
        "Effective: December 2026\n"
        "\n"
        "These terms are an agreement between you and the makers of Vocelle (\"we\"). By installing or using "
        "Vocelle you accept them.\n"
        "\n"
        "1. GRANT OF USE\n"
        "You may install and use Vocelle on computers you own or control, for personal and professional "
        "dictation.\n"
        "\n"
        "2. RESTRICTIONS\n"
        "You may not use Vocelle to break the law, or to record people without the consent the law requires.\n"
        "\n"
        "3. UPDATES\n"
        "Vocelle can tell you when a new version exists. Installing it is up to you.\n"
        "\n"
        "4. OWNERSHIP\n"
        "Your dictations, history, dictionary and settings are yours. We keep no copy of any of them.\n"
        "\n"
        "5. COMPONENTS FROM OTHER PARTIES\n"
        "Vocelle is built with open-source components and uses speech and language models published by others, "
        "each under its own licence. Those licences govern those parts.\n"
        "\n"
        "6. DISCLAIMER OF WARRANTY\n"
        "Vocelle is provided \"as is\", without warranty of any kind. Speech recognition and cleanup make "
        "mistakes: read what it writes before you send it.\n"
        "\n"
        "7. LIMITATION OF LIABILITY\n"
        "To the extent the law allows, we are not liable for any indirect or consequential damage, or for lost "
        "data or text, arising from the use of Vocelle.\n"
        "\n"
        "8. TERMINATION\n"
        "You may stop using Vocelle at any time by removing it. These terms end if you break them.\n"
        "\n"
        "9. GOVERNING LAW\n"
        "These terms are governed by the law of the place where the makers of Vocelle are established, without "
        "regard to its conflict-of-law rules.\n"
        "\n"
        "10. CONTACT\n"
        "Questions about these terms: %1\n").arg(supportEmail());
    return text;
}

} // namespace Legal
