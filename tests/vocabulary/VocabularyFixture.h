#pragma once

#include "storage/DataFolder.h"
#include "vocabulary/WordLists.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// An empty data folder and a small word list in place of the system one.
class VocabularyFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(DataFolder::path()).removeRecursively();
        useWords({"cuban", "eats", "the", "there", "their", "we", "moved", "to", "last", "week", "push", "it",
                  "get", "pods", "run", "now", "logs", "done", "then", "hello", "spot", "sequel",
                  "jenkins", "receive", "terraform", "great", "is"});
    }
    void TearDown() override { WordLists::setSystemWordsPath(QStringLiteral("/usr/share/dict/words")); }

    void useWords(std::initializer_list<const char*> words)
    {
        QByteArray text;
        for (const char* w : words)
            text += QByteArray(w) + '\n';
        const QString path = m_dir.filePath(QStringLiteral("words"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        WordLists::setSystemWordsPath(path);
    }
    void useNoWordList() { WordLists::setSystemWordsPath(m_dir.filePath(QStringLiteral("missing"))); }

private:
    QTemporaryDir m_dir;
};
