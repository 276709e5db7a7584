#pragma once

// Another X client that owns a selection of the test X server, on a thread
// of its own, and answers each target from a table: with its data (in
// parts, as long answers go, when `partBytes` is set), with a refusal, or
// never. An owner that never answers even the list of its targets is a
// hung program.
#include <QByteArray>
#include <QList>

#include <atomic>
#include <thread>

class X11SelectionOwner {
public:
    struct Target {
        enum class Answer { data, refusal, none };
        QByteArray name;
        QByteArray data;
        Answer answer = Answer::data;
        int partBytes = 0;
    };

    X11SelectionOwner(QByteArray selection, QList<Target> targets, bool answersTargets = true);
    ~X11SelectionOwner();
    X11SelectionOwner(const X11SelectionOwner&) = delete;
    X11SelectionOwner& operator=(const X11SelectionOwner&) = delete;

    // Whether it took the selection (false without an X server).
    bool owning() const { return owning_; }

private:
    void run();

    QByteArray selection_;
    QList<Target> targets_;
    bool answersTargets_;
    std::thread thread_;
    std::atomic<bool> stop_ {false};
    std::atomic<bool> started_ {false};
    std::atomic<bool> owning_ {false};
};
