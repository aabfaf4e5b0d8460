/*
 * Compiles a small regular-expression dialect into a nondeterministic automaton and tests whether
 * a whole text matches it. The Parser reads the pattern by recursive descent (alternation,
 * sequence, repetition, atom) and appends states to the owning ReplyPattern as it goes. Each step
 * returns a Fragment, a start state plus its still-dangling links, each marked as a state's next
 * (false) or other (true) link, which the caller connects. The constructor ties the last dangling
 * links to a Match state. matchesWhole walks the text once, keeping the set of states reached
 * after each character, so nothing is retried.
 */
#include "vantorix/ReplyPattern.h"

#include "util/Failures.h"

namespace vantorix {

class ReplyPattern::Parser {
public:
    Parser(ReplyPattern& owner, const QString& text) : m_owner(owner), m_text(text) {}

    Fragment parseWhole()
    {
        Fragment whole = alternation();
        // A stop before the end can only be at a ")" that no group opened, since sequence stops
        // there and alternation then returns.
        if (m_position != m_text.size()) {
            fail(QStringLiteral("unexpected '%1'").arg(m_text.at(m_position)));
        }
        return whole;
    }

private:
    bool atEnd() const { return m_position >= m_text.size(); }
    QChar peek() const { return m_text.at(m_position); }

    [[noreturn]] void fail(const QString& why) const
    {
        throw util::BadArgument(
            QStringLiteral("Reply pattern '%1' at position %2: %3").arg(m_text).arg(m_position).arg(why));
    }

    Fragment alternation()
    {
        Fragment left = sequence();
        while (!atEnd() && peek() == QLatin1Char('|')) {
            ++m_position;
            Fragment right = sequence();
            // The split enters the left branch by its next link and the right by its other; both
            // branches' loose links are merged, so whatever follows is reached from either.
            State split{State::Kind::Split, {}, left.start, right.start};
            const int index = m_owner.addState(std::move(split));
            left.loose.insert(left.loose.end(), right.loose.begin(), right.loose.end());
            left.start = index;
        }
        return left;
    }

    Fragment sequence()
    {
        Fragment result;
        while (!atEnd() && peek() != QLatin1Char('|') && peek() != QLatin1Char(')')) {
            Fragment next = repetition();
            // The first item becomes the sequence itself; each later item is appended by pointing
            // the previous loose links at its start.
            if (result.start < 0) {
                result = std::move(next);
            } else {
                m_owner.connect(result.loose, next.start);
                result.loose = std::move(next.loose);
            }
        }
        if (result.start < 0) {
            // An empty branch: a split whose both links go on, which consumes nothing.
            const int index = m_owner.addState(State{State::Kind::Split, {}, -1, -1});
            // Both links of this split dangle, so whatever follows is reached without consuming a
            // character; "(a|)" therefore matches "a" or nothing.
            result = Fragment{index, {{index, false}, {index, true}}};
        }
        return result;
    }

    Fragment repetition()
    {
        Fragment item = atom();
        while (!atEnd()) {
            const QChar op = peek();
            if (op == QLatin1Char('?')) {
                // "?" puts a split in front: next enters the item, and other skips it and stays
                // loose beside the item's own exits.
                const int split = m_owner.addState(State{State::Kind::Split, {}, item.start, -1});
                item.loose.emplace_back(split, true);
                item.start = split;
            } else if (op == QLatin1Char('+')) {
                // "+" keeps the item as the start, so it runs at least once; its exits lead to a
                // split that either loops back by next or leaves by other.
                const int split = m_owner.addState(State{State::Kind::Split, {}, item.start, -1});
                m_owner.connect(item.loose, split);
                item.loose = {{split, true}};
            } else if (op == QLatin1Char('*')) {
                // "*" makes the split the start, so the item may be skipped; the item's exits
                // return to the split, whose other link is the only exit.
                const int split = m_owner.addState(State{State::Kind::Split, {}, item.start, -1});
                m_owner.connect(item.loose, split);
                item = Fragment{split, {{split, true}}};
            } else {
                break;
            }
            // Operators may be stacked, as in "a+?"; each wraps the fragment built so far.
            ++m_position;
        }
        return item;
    }

    char16_t escaped()
    {
        if (atEnd()) {
            fail(QStringLiteral("a lone backslash"));
        }
        const QChar c = m_text.at(m_position++);
        if (c == QLatin1Char('n')) {
            return u'\n';
        }
        if (c == QLatin1Char('t')) {
            return u'\t';
        }
        if (c == QLatin1Char('r')) {
            return u'\r';
        }
        // Letters and digits other than n, t and r are refused rather than given a meaning; any
        // other character escapes to itself, so "\\." matches a point and "\\-" a minus.
        if (c.isLetterOrNumber()) {
            fail(QStringLiteral("the escape \\%1 is not supported").arg(c));
        }
        return c.unicode();
    }

    Fragment characters(std::vector<Range> ranges)
    {
        const int index = m_owner.addState(State{State::Kind::Characters, std::move(ranges), -1, -1});
        // The state consumes one character within its ranges and continues by its next link, which
        // stays loose.
        return Fragment{index, {{index, false}}};
    }

    Fragment atom()
    {
        if (atEnd()) {
            fail(QStringLiteral("the pattern ends early"));
        }
        const QChar c = m_text.at(m_position++);
        if (c == QLatin1Char('(')) {
            Fragment inner = alternation();
            if (atEnd() || peek() != QLatin1Char(')')) {
                fail(QStringLiteral("a group is not closed"));
            }
            ++m_position;
            return inner;
        }
        if (c == QLatin1Char('[')) {
            return characters(characterClass());
        }
        if (c == QLatin1Char('\\')) {
            const char16_t literal = escaped();
            return characters({{literal, literal}});
        }
        // These characters are refused when unescaped instead of being read literally.
        if (QStringLiteral(".^$*+?{}])").contains(c)) {
            fail(QStringLiteral("'%1' is not supported here").arg(c));
        }
        return characters({{c.unicode(), c.unicode()}});
    }

    std::vector<Range> characterClass()
    {
        std::vector<Range> ranges;
        if (!atEnd() && peek() == QLatin1Char('^')) {
            fail(QStringLiteral("negated classes are not supported"));
        }
        while (!atEnd() && peek() != QLatin1Char(']')) {
            char16_t first = m_text.at(m_position++).unicode();
            if (first == u'\\') {
                first = escaped();
            }
            char16_t last = first;
            // A "-" forms a range only when a character other than "]" follows it: "[0-9]" gives
            // one range, while in "[+-]" the "-" stands just before "]" and is taken literally.
            if (m_position + 1 < m_text.size() && peek() == QLatin1Char('-') &&
                m_text.at(m_position + 1) != QLatin1Char(']')) {
                ++m_position;
                last = m_text.at(m_position++).unicode();
                if (last == u'\\') {
                    last = escaped();
                }
                if (last < first) {
                    fail(QStringLiteral("a range runs backwards"));
                }
            }
            ranges.push_back({first, last});
        }
        // Running off the end of the pattern and an empty class "[]" both fail here.
        if (atEnd() || ranges.empty()) {
            fail(QStringLiteral("a character class is not closed"));
        }
        ++m_position;
        return ranges;
    }

    ReplyPattern& m_owner;
    const QString& m_text;
    qsizetype m_position = 0;
};

ReplyPattern::ReplyPattern(QString pattern) : m_pattern(std::move(pattern))
{
    Parser parser(*this, m_pattern);
    const Fragment whole = parser.parseWhole();
    // The match state is added after all parsed states, and every link still dangling is pointed
    // at it.
    const int match = addState(State{State::Kind::Match, {}, -1, -1});
    connect(whole.loose, match);
    m_start = whole.start;
}

int ReplyPattern::addState(State state)
{
    m_states.push_back(std::move(state));
    return static_cast<int>(m_states.size()) - 1;
}

void ReplyPattern::connect(const std::vector<std::pair<int, bool>>& loose, int target)
{
    for (const auto& [state, otherLink] : loose) {
        (otherLink ? m_states[static_cast<size_t>(state)].other : m_states[static_cast<size_t>(state)].next) = target;
    }
}

void ReplyPattern::addWithClosure(std::vector<int>& list, std::vector<unsigned>& seen, unsigned generation,
                                  int state) const
{
    // Iterative, so that a long chain of empty links cannot exhaust the stack.
    std::vector<int> pending{state};
    while (!pending.empty()) {
        const int current = pending.back();
        pending.pop_back();
        // A negative index is a link the pattern left unset. seen holds the generation in which
        // each state was last added, so a state enters a list at most once per character and the
        // vector is never cleared.
        if (current < 0 || seen[static_cast<size_t>(current)] == generation) {
            continue;
        }
        seen[static_cast<size_t>(current)] = generation;
        const State& s = m_states[static_cast<size_t>(current)];
        // Split states are followed, never stored: the lists hold only character and match states.
        if (s.kind == State::Kind::Split) {
            pending.push_back(s.other);
            pending.push_back(s.next);
        } else {
            list.push_back(current);
        }
    }
}

bool ReplyPattern::matchesWhole(QStringView text) const
{
    std::vector<unsigned> seen(m_states.size(), 0);
    unsigned generation = 1;
    std::vector<int> current;
    std::vector<int> next;
    addWithClosure(current, seen, generation, m_start);
    for (const QChar c : text) {
        // A new generation per character makes the states seen while building current fresh again
        // for next.
        ++generation;
        next.clear();
        for (const int index : current) {
            const State& s = m_states[static_cast<size_t>(index)];
            if (s.kind != State::Kind::Characters) {
                continue;
            }
            for (const Range& range : s.ranges) {
                if (c.unicode() >= range.first && c.unicode() <= range.last) {
                    addWithClosure(next, seen, generation, s.next);
                    break;
                }
            }
        }
        current.swap(next);
        // Once no state survives, no later character can revive one, so the walk stops early.
        if (current.empty()) {
            return false;
        }
    }
    // The text matches only if the Match state was reached after its last character; an empty text
    // checks the closure of the start state.
    for (const int index : current) {
        if (m_states[static_cast<size_t>(index)].kind == State::Kind::Match) {
            return true;
        }
    }
    return false;
}

}  // namespace vantorix
