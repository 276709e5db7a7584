#pragma once

#include <QList>
#include <QString>

#include <utility>

// One match: the whole match (group 0) and each capture group's range.
class RegexMatch {
public:
    qsizetype start(int group = 0) const { return valid(group) ? m_ranges[group].first : -1; }
    qsizetype end(int group = 0) const { return valid(group) ? m_ranges[group].second : -1; }
    qsizetype length(int group = 0) const { return matched(group) ? end(group) - start(group) : 0; }
    // False for a group that took no part in the match.
    bool matched(int group) const { return valid(group) && m_ranges[group].first >= 0; }
    // The group's text; empty when it took no part.
    QString captured(int group = 0) const
    {
        return matched(group) ? m_subject.mid(start(group), length(group)) : QString();
    }
    int groupCount() const { return int(m_ranges.size()) - 1; }

private:
    friend class Regex;
    bool valid(int group) const { return group >= 0 && group < m_ranges.size(); }

    QString m_subject;
    QList<std::pair<qsizetype, qsizetype>> m_ranges;
};
