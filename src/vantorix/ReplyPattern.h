#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace vantorix {

// A regular expression of the small kind the reply patterns are written in (literals,
// escapes, character classes with ranges, groups, "|", "?", "+" and "*"), matched against
// a whole text by following all its states at once. The reply patterns chain optional
// separators between numbers, so a backtracking engine tries exponentially many ways to
// cut a long run of digits before it gives up; this matcher takes time linear in the text.
class ReplyPattern {
public:
    // Fails with util::BadArgument on a construct outside that kind.
    explicit ReplyPattern(QString pattern);

    bool matchesWhole(QStringView text) const;
    const QString& pattern() const { return m_pattern; }

private:
    struct Range {
        char16_t first;
        char16_t last;
    };
    struct State {
        enum class Kind { Characters, Split, Match } kind = Kind::Match;
        std::vector<Range> ranges;  // Characters: the characters it consumes
        int next = -1;              // Characters, and the first branch of Split
        int other = -1;             // Split: the second branch
    };
    // A piece of the automaton under construction: its entry state and the links that
    // still lead nowhere, as (state, which link) pairs.
    struct Fragment {
        int start = -1;
        std::vector<std::pair<int, bool>> loose;
    };
    class Parser;

    int addState(State state);
    void connect(const std::vector<std::pair<int, bool>>& loose, int target);
    void addWithClosure(std::vector<int>& list, std::vector<unsigned>& seen, unsigned generation, int state) const;

    QString m_pattern;
    std::vector<State> m_states;
    int m_start = -1;
};

}  // namespace vantorix
