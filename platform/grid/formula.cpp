// Formula parsing (recursive descent over a small token stream) and evaluation.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/formula.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

namespace korvane::platform::grid {

namespace {

// One lexical unit of a formula. start and length index the source string, which lets
// referenceSpans and rewriteReferences cut a reference out of the text and put another in its
// place. The kind decides which of the other fields carry a meaning: number for Number, row,
// column and the two flags for Reference, text for Text, Identifier and Operator.
struct Token {
    enum class Kind {
        End,
        Number,
        Text,
        Identifier,
        Reference,
        Operator,
        LeftParen,
        RightParen,
        Comma,
        Colon,
        Bad
    };
    Kind kind = Kind::End;
    QString text;
    double number = 0;
    int start = 0;
    int length = 0;
    // For references.
    int32_t row = 0, column = 0;
    bool absRow = false, absColumn = false;
};

bool isLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A reference such as "B12", "$B$12"; returns false when the word is not one.
bool parseReference(const QString& word, Token& t) {
    // Reads the word in one pass as optional "$", letters, optional "$", digits. For "$B$12" the
    // column is 2, the row is 12 and both flags are set. The flags are written before the word is
    // known to be a reference, so after a false return they carry no meaning.
    int i = 0;
    const int n = int(word.size());
    t.absColumn = i < n && word[i] == u'$';
    if (t.absColumn) ++i;
    const int letters = i;
    while (i < n && isLetter(word[i])) ++i;
    // A name such as "_x" has no letter at the start and "TOTAL1" has too many, so both stay
    // identifiers.
    if (i == letters || i - letters > 3) return false;
    const int32_t column = columnFromLetters(word.mid(letters, i - letters));
    t.absRow = i < n && word[i] == u'$';
    if (t.absRow) ++i;
    const int digits = i;
    while (i < n && isDigit(word[i])) ++i;
    // i != n refuses a word that goes on after the digits, such as "B12x" or "B12.5". Eight digits
    // at most keep the number within int: 99999999 is below 2^31.
    if (i == digits || i != n || i - digits > 8) return false;
    const int32_t row = word.mid(digits).toInt();
    // columnFromLetters answers 0 for a column beyond kMaxColumns, so column < 1 covers that case
    // too. "A0" fails on its row.
    if (column < 1 || row < 1 || row > kMaxRows) return false;
    t.row = row;
    t.column = column;
    return true;
}

// Splits the whole source and never fails: what it can't read becomes a Bad token, which the
// parser turns into an error. Each branch moves i forward by at least one character, so the loop
// ends for any input, and the list closes with an End token.
std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> tokens;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s[i];
        Token t;
        t.start = i;
        // White space separates tokens but leaves no token, so "A1 : B2" is the same range to the
        // parser as "A1:B2".
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // A point begins a number only with a digit after it, as in ".5". A sign is never part of
        // the number: it comes out as an operator and unary() applies it.
        if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(s[i + 1]))) {
            int j = i;
            while (j < n && (isDigit(s[j]) || s[j] == u'.')) ++j;
            // The exponent is taken only when a digit follows it, so "1.5e-3" is one number, while
            // "2e+" gives the number 2, the identifier "e" and the operator "+".
            if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                int k = j + 1;
                if (k < n && (s[k] == u'+' || s[k] == u'-')) ++k;
                if (k < n && isDigit(s[k])) {
                    j = k;
                    while (j < n && isDigit(s[j])) ++j;
                }
            }
            bool ok = false;
            // The C locale makes "." the decimal point whatever the user's settings are. A run
            // with two points, such as "1.2.3", was collected whole above; it fails to convert
            // here and becomes one Bad token.
            t.number = QLocale::c().toDouble(QStringView(s).mid(i, j - i), &ok);
            t.kind = ok ? Token::Kind::Number : Token::Kind::Bad;
            i = j;
        } else if (c == u'"') {
            QString text;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (s[j] == u'"') {
                    // A doubled quote stands for one quote inside the text: "a""b" yields a"b.
                    // Only a quote that has no second one behind it closes the text.
                    if (j + 1 < n && s[j + 1] == u'"') {
                        text += u'"';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                text += s[j++];
            }
            // Without a closing quote the text has run to the end of the source, and the Bad token
            // makes the parser report #NAME?.
            t.kind = closed ? Token::Kind::Text : Token::Kind::Bad;
            t.text = text;
            i = j;
        } else if (isLetter(c) || c == u'$' || c == u'_') {
            int j = i;
            while (j < n && (isLetter(s[j]) || isDigit(s[j]) || s[j] == u'$' || s[j] == u'_' ||
                             s[j] == u'.'))
                ++j;
            t.text = s.mid(i, j - i);
            // The whole word is tried as a reference first. On success parseReference has filled
            // row, column and the "$" flags of this same token.
            t.kind = parseReference(t.text, t) ? Token::Kind::Reference : Token::Kind::Identifier;
            i = j;
        } else if (c == u'#') {
            // An error constant ends where its text ends, so that an operator after it
            // (#REF!/2, #N/A/2) stays an operator.
            int j = i + 1;
            bool known = false;
            // Counts through the error codes from DivZero to Circular, which requires them to stay
            // contiguous in the enum. None lies outside the loop because its text is empty and
            // would match at any position.
            for (int e = int(FormulaError::DivZero); e <= int(FormulaError::Circular) && !known;
                 ++e) {
                const QString text = formulaErrorText(FormulaError(e));
                known = QStringView(s).mid(i).startsWith(text, Qt::CaseInsensitive);
                // For "#N/A/2" the matched text is four characters long, so j stops before the
                // second "/" and that character is read next as a division.
                if (known) j = i + int(text.size());
            }
            // An unknown word after "#" is swallowed as one piece. primary() finds no error of
            // that name and makes it #NAME?.
            while (!known && j < n &&
                   (isLetter(s[j]) || s[j] == u'/' || s[j] == u'0' || s[j] == u'!' || s[j] == u'?'))
                ++j;
            t.text = s.mid(i, j - i);
            // Error constants travel as identifiers; primary() tells them apart by looking their
            // text up with formulaErrorFromText.
            t.kind = Token::Kind::Identifier;
            i = j;
        } else if (c == u'(') {
            t.kind = Token::Kind::LeftParen;
            ++i;
        } else if (c == u')') {
            t.kind = Token::Kind::RightParen;
            ++i;
        } else if (c == u',' || c == u';') {
            t.kind = Token::Kind::Comma;
            ++i;
        } else if (c == u':') {
            t.kind = Token::Kind::Colon;
            ++i;
        } else if (c == u'<' || c == u'>') {
            t.kind = Token::Kind::Operator;
            // "<=", ">=" and "<>" must be recognised before the single characters, or "<=" would
            // come out as two operators and the parse would fail at the second.
            if (i + 1 < n && (s[i + 1] == u'=' || (c == u'<' && s[i + 1] == u'>'))) {
                t.text = s.mid(i, 2);
                i += 2;
            } else {
                t.text = c;
                ++i;
            }
        } else if (QStringLiteral("+-*/^&=%").contains(c)) {
            t.kind = Token::Kind::Operator;
            t.text = c;
            ++i;
        } else {
            t.kind = Token::Kind::Bad;
            ++i;
        }
        t.length = i - t.start;
        tokens.push_back(t);
    }
    // The End token is what keeps peek() valid: next() refuses to step past the last token, so the
    // parser can look ahead without checking bounds.
    Token end;
    end.start = n;
    tokens.push_back(end);
    return tokens;
}

using NodePtr = std::shared_ptr<FormulaNode>;

// A failed parse is still a tree, of a single Error node, so callers can evaluate what they get
// without asking first whether the parse worked.
NodePtr makeError(FormulaError e) {
    auto node = std::make_shared<FormulaNode>();
    node->kind = FormulaNode::Kind::Error;
    node->error = e;
    return node;
}

// Recursive descent with one method for each level of binding, from comparison() as the loosest
// through concat, additive, term, power and unary to primary(). A null node means the text is no
// formula, and it passes up through all levels; m_tooDeep tells the depth limit apart from that. A
// parser serves for one parse, because its position and its reference count are not reset.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    NodePtr parse() {
        NodePtr node = comparison();
        // The depth flag is tested before the null node, since stopping for depth also returns
        // null and would otherwise be reported as #NAME?.
        if (m_tooDeep) return makeError(FormulaError::Value);
        // Tokens left over are an error as well: "1 2" parses the 1 and stops before the 2.
        if (!node || peek().kind != Token::Kind::End) return makeError(FormulaError::Name);
        return node;
    }

private:
    const Token& peek() const { return m_tokens[m_pos]; }
    // At the End token it returns that token again without moving, so repeated calls on a formula
    // that breaks off early stay inside the vector.
    const Token& next() { return m_tokens[m_pos < m_tokens.size() - 1 ? m_pos++ : m_pos]; }
    // Numbers the references in the order they stand in the text. The numbers become
    // referenceIndex and select the entry in the list from heldReferences, so they must follow the
    // order of referenceSpans. A range takes one number: in SUM(A1:B2,C3) the range has 0 and C3
    // has 1.
    int32_t m_references = 0;
    bool isOperator(const char* op) const {
        return peek().kind == Token::Kind::Operator && peek().text == QLatin1String(op);
    }

    // Counts one level of the parser's own recursion (a group, a sign, a function call);
    // past the limit the parse stops and the formula becomes #VALUE!.
    class Nesting {
    public:
        // The flag stays set once the limit is passed, even after the counter has come down again,
        // so every later nesting stops at once. The destructor lowers the counter on each return
        // path.
        explicit Nesting(Parser& p) : m_parser(p) {
            if (++m_parser.m_nesting > kMaxFormulaDepth) m_parser.m_tooDeep = true;
        }
        ~Nesting() { --m_parser.m_nesting; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        bool tooDeep() const { return m_parser.m_tooDeep; }

    private:
        Parser& m_parser;
    };

    // A node over the given children; null when the tree would grow too deep, since every
    // walk over it (evaluation, references, destruction) recurses once per level.
    NodePtr withChildren(NodePtr node, std::vector<std::shared_ptr<const FormulaNode>> children) {
        // Takes the deepest child and places the new node one level above it. A child already at
        // kMaxFormulaDepth is refused, so no node built here exceeds that depth. Nesting can't
        // replace this check: "5%%%" adds a level for each sign in a loop, without recursion in
        // the parser.
        int32_t depth = 0;
        for (const auto& child : children) depth = std::max(depth, child->depth);
        if (depth >= kMaxFormulaDepth) {
            m_tooDeep = true;
            return nullptr;
        }
        node->depth = depth + 1;
        node->children = std::move(children);
        return node;
    }

    // One level of left-associative binary operators, each operand from the next tighter level.
    // The operands of a run are siblings of one node, so a sum of thousands of terms is as
    // shallow as a sum of two.
    NodePtr leftAssociative(NodePtr (Parser::*operand)(), std::initializer_list<const char*> ops) {
        // For "1-2+3" the node gets the operands 1, 2, 3 and the operators "-", "+". There is
        // always one operator fewer than operands, and chain() relies on that when it pairs
        // operand i with operator i - 1.
        NodePtr first = (this->*operand)();
        const auto atOperator = [&] {
            return std::any_of(ops.begin(), ops.end(),
                               [&](const char* op) { return isOperator(op); });
        };
        // A lone operand goes up unchanged, so a plain number does not gather a Chain node at each
        // of the levels, and a Chain has at least two children.
        if (!first || !atOperator()) return first;
        auto node = std::make_shared<FormulaNode>();
        node->kind = FormulaNode::Kind::Chain;
        std::vector<std::shared_ptr<const FormulaNode>> operands{first};
        while (atOperator()) {
            node->operators.push_back(next().text);
            NodePtr right = (this->*operand)();
            if (!right) return nullptr;
            operands.push_back(right);
        }
        return withChildren(node, std::move(operands));
    }
    NodePtr comparison() {
        // Several comparisons run from left to right: 1<2<3 first gives TRUE, and TRUE<3 is then
        // FALSE, because a logical sorts after any number.
        return leftAssociative(&Parser::concat, {"=", "<>", "<", ">", "<=", ">="});
    }
    NodePtr concat() { return leftAssociative(&Parser::additive, {"&"}); }
    NodePtr additive() { return leftAssociative(&Parser::term, {"+", "-"}); }
    NodePtr term() { return leftAssociative(&Parser::power, {"*", "/"}); }
    // Powers associate to the left as well, so 2^3^2 is 8^2, which is 64.
    NodePtr power() { return leftAssociative(&Parser::unary, {"^"}); }
    // Negation binds tighter than "^", as spreadsheets have it: -2^2 is 4.
    NodePtr unary() {
        if (isOperator("-") || isOperator("+")) {
            const Nesting nesting(*this);
            if (nesting.tooDeep()) return nullptr;
            // The sign is read and consumed in one step, before the recursive call. Further signs
            // are taken by that call, so "--2" nests twice.
            const bool negate = next().text == u"-";
            NodePtr operand = unary();
            // A plus sign makes no node; its operand passes through unchanged, so +"abc" remains a
            // text and is not forced into a number.
            if (!operand || !negate) return operand;
            auto node = std::make_shared<FormulaNode>();
            node->kind = FormulaNode::Kind::Negate;
            return withChildren(node, {operand});
        }
        NodePtr node = primary();
        // Percent signs follow the operand and bind tighter than a sign or "^": -50% negates 0.5,
        // and 50%% is 0.005. withChildren may return null at the depth limit, which also ends the
        // loop.
        while (node && isOperator("%")) {
            next();
            auto pct = std::make_shared<FormulaNode>();
            pct->kind = FormulaNode::Kind::Percent;
            node = withChildren(pct, {node});
        }
        return node;
    }
    NodePtr primary() {
        const Token t = next();
        auto node = std::make_shared<FormulaNode>();
        switch (t.kind) {
            case Token::Kind::Number:
                node->kind = FormulaNode::Kind::Number;
                node->number = t.number;
                return node;
            case Token::Kind::Text:
                node->kind = FormulaNode::Kind::Text;
                node->text = t.text;
                return node;
            case Token::Kind::LeftParen: {
                const Nesting nesting(*this);
                if (nesting.tooDeep()) return nullptr;
                // Parentheses leave no node of their own, because the shape of the tree already
                // holds the grouping. A null inner result is passed on by the return below.
                NodePtr inner = comparison();
                if (peek().kind != Token::Kind::RightParen) return nullptr;
                next();
                return inner;
            }
            case Token::Kind::Reference: {
                // The number is taken before looking for a colon, so the second corner of a range
                // does not use one up.
                node->referenceIndex = m_references++;
                node->range = CellRange{t.row, t.column, t.row, t.column};
                node->absRow1 = node->absRow2 = t.absRow;
                node->absColumn1 = node->absColumn2 = t.absColumn;
                if (peek().kind == Token::Kind::Colon) {
                    next();
                    const Token end = next();
                    // A colon must be followed by a reference; "A1:" or "A1:5" makes the whole
                    // formula an error.
                    if (end.kind != Token::Kind::Reference) return nullptr;
                    node->kind = FormulaNode::Kind::Range;
                    node->range = CellRange{t.row, t.column, end.row, end.column}.normalized();
                    // The "$" signs go with the row or column they stood before.
                    const bool rowsSwapped = t.row > end.row,
                               columnsSwapped = t.column > end.column;
                    // In "$B1:A$2" only the columns are out of order. The rows keep their signs,
                    // the sign of B moves to the second column, and the result is the same as
                    // A1:$B$2.
                    node->absRow1 = rowsSwapped ? end.absRow : t.absRow;
                    node->absRow2 = rowsSwapped ? t.absRow : end.absRow;
                    node->absColumn1 = columnsSwapped ? end.absColumn : t.absColumn;
                    node->absColumn2 = columnsSwapped ? t.absColumn : end.absColumn;
                } else {
                    node->kind = FormulaNode::Kind::Reference;
                }
                return node;
            }
            case Token::Kind::Identifier: {
                // Upper case here makes function names, TRUE, FALSE and error constants match
                // however they were typed. evalNode and knownFunction compare with upper-case
                // names and depend on it.
                const QString name = t.text.toUpper();
                // Any word before a parenthesis is taken as a function, known or not. An unknown
                // name becomes an error only on evaluation, and formulaIsKnown can find it in the
                // tree before that.
                if (peek().kind == Token::Kind::LeftParen) {
                    const Nesting nesting(*this);
                    if (nesting.tooDeep()) return nullptr;
                    next();
                    node->kind = FormulaNode::Kind::Function;
                    node->text = name;
                    std::vector<std::shared_ptr<const FormulaNode>> args;
                    // An empty list is accepted here and leaves the function without children.
                    // After a comma an argument must follow, so "SUM(1,)" fails in comparison().
                    if (peek().kind != Token::Kind::RightParen) {
                        for (;;) {
                            NodePtr arg = comparison();
                            if (!arg) return nullptr;
                            args.push_back(arg);
                            if (peek().kind == Token::Kind::Comma) {
                                next();
                                continue;
                            }
                            break;
                        }
                    }
                    if (peek().kind != Token::Kind::RightParen) return nullptr;
                    next();
                    return withChildren(node, std::move(args));
                }
                if (name == u"TRUE" || name == u"FALSE") {
                    node->kind = FormulaNode::Kind::Logical;
                    node->number = name == u"TRUE" ? 1 : 0;
                    return node;
                }
                // What is left is an error constant such as "#N/A", which becomes that error, or
                // an unknown word, which becomes #NAME?. Either is a valid leaf, so the parse goes
                // on after it.
                const FormulaError e = formulaErrorFromText(name);
                return makeError(e == FormulaError::None ? FormulaError::Name : e);
            }
            default:
                return nullptr;
        }
    }

    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    int32_t m_nesting = 0;
    bool m_tooDeep = false;
};

// Number of a value in arithmetic; text must read as a number.
std::optional<double> toNumber(const FormulaValue& v, FormulaError& error) {
    // error is written only when no number can be given, so a caller may pass the same variable
    // for several values and read it after the first failure.
    switch (v.kind) {
        case ValueKind::Empty:
            return 0.0;
        case ValueKind::Number:
        case ValueKind::Logical:
            return v.number;
        case ValueKind::Text: {
            bool ok = false;
            // Text is trimmed and read in the C locale, as the tokenizer reads numbers, so " 1.5 "
            // counts as 1.5 in arithmetic on every system.
            const double d = QLocale::c().toDouble(v.text.trimmed(), &ok);
            if (ok) return d;
            error = FormulaError::Value;
            return std::nullopt;
        }
        case ValueKind::Error:
            error = v.error;
            return std::nullopt;
    }
    return std::nullopt;
}

QString toText(const FormulaValue& v) {
    switch (v.kind) {
        case ValueKind::Number:
            // Fifteen significant digits hide the noise of binary fractions: 0.1+0.2 joined to a
            // text reads 0.3.
            return QString::number(v.number, 'g', 15);
        case ValueKind::Logical:
            return v.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case ValueKind::Text:
            return v.text;
        // Empty cells and errors both give an empty text. Callers must sort out errors first, as
        // chain() and binary() do, or the error would vanish from the result.
        default:
            return QString();
    }
}

FormulaValue numberOrError(double v) {
    // Turns overflow and undefined results into #NUM!: 1e308*10 is infinite and (-8)^0.5 is not a
    // number.
    if (!std::isfinite(v)) return FormulaValue::fromError(FormulaError::Num);
    return FormulaValue::fromNumber(v);
}

// Rounds half away from zero, as spreadsheet ROUND does.
double roundDigits(double x, int digits) {
    // Negative digits round to the left of the decimal point: for 1234.5 and -2 the scale is 0.01,
    // 12.345 rounds to 12, and the result is 1200.
    const double scale = std::pow(10.0, digits);
    if (!std::isfinite(scale) || scale == 0) return x;
    const double y = x * scale;
    // A product too large for a double means x has no digits at that place anyway, as with 1e20
    // rounded to 300 digits, so x itself is the answer.
    if (!std::isfinite(y)) return x;
    return std::round(y) / scale;
}

// Nesting of eval calls on this thread. The recalculation computes the cells a formula reads
// before the formula itself, so this counts the nesting inside one formula, not the length of
// a chain of cells.
thread_local int32_t t_evaluationDepth = 0;
// Four times the depth a parsed tree may have, so one tree by itself does not reach it. The
// counter belongs to the thread, so an evaluation started from inside a CellReader adds to the
// same count.
constexpr int32_t kMaxEvaluationDepth = 4 * kMaxFormulaDepth;
// The stack the outermost eval may use below itself. The level count alone is not enough where
// frames are larger than usual (sanitizer builds make them several times larger); 6 MB of a
// default 8 MB thread stack leaves room for the code around the evaluation, and an ordinary
// build reaches the level count long before it.
thread_local uintptr_t t_evaluationBase = 0;
constexpr uintptr_t kEvaluationStackBudget = 6u << 20;

bool StackBudgetSpent() {
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    // Assumes a stack that grows towards lower addresses. The first test also keeps the unsigned
    // subtraction from wrapping when the current frame is not below the base.
    return t_evaluationBase > here && t_evaluationBase - here > kEvaluationStackBudget;
}

// Walks a parsed tree and reads cells through the given reader. It keeps references to the reader
// and to the list of held references, so both must outlive it. Without a list it uses the ranges
// as written in the formula.
class Evaluator {
public:
    explicit Evaluator(const CellReader& read) : m_read(read) {}
    Evaluator(const CellReader& read, const std::vector<FormulaReference>* references, int32_t row,
              int32_t column)
        : m_read(read), m_references(references), m_row(row), m_column(column) {}

    FormulaValue eval(const FormulaNode& n) {
        // Only the outermost call on the thread records the base, so the stack budget is measured
        // from there across all nested calls.
        if (t_evaluationDepth == 0)
            t_evaluationBase = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        if (t_evaluationDepth >= kMaxEvaluationDepth || StackBudgetSpent())
            return FormulaValue::fromError(FormulaError::Value);
        // The check above returns before this increment, so the count stays balanced with the
        // decrement after evalNode.
        ++t_evaluationDepth;
        FormulaValue v = evalNode(n);
        --t_evaluationDepth;
        return v;
    }

private:
    // Children are evaluated through eval, never by calling evalNode directly; otherwise their
    // level would escape the depth and stack checks.
    FormulaValue evalNode(const FormulaNode& n) {
        switch (n.kind) {
            case FormulaNode::Kind::Number:
                return FormulaValue::fromNumber(n.number);
            case FormulaNode::Kind::Text:
                return FormulaValue::fromText(n.text);
            case FormulaNode::Kind::Logical:
                return FormulaValue::fromLogical(n.number != 0);
            case FormulaNode::Kind::Error:
                return FormulaValue::fromError(n.error);
            case FormulaNode::Kind::Reference: {
                CellRange r;
                if (!place(n, r)) return FormulaValue::fromError(FormulaError::Ref);
                FormulaValue v = m_read(r.row1, r.column1);
                // A reference to an empty cell reads as 0.
                if (v.kind == ValueKind::Empty) return FormulaValue::fromNumber(0);
                return v;
            }
            case FormulaNode::Kind::Range: {
                CellRange r;
                // A range has no single value, so outside the aggregate functions it is #VALUE!.
                // Those functions look at the node's kind and read the cells themselves, without
                // coming here. Deleted cells take precedence and give #REF!.
                return FormulaValue::fromError(place(n, r) ? FormulaError::Value
                                                           : FormulaError::Ref);
            }
            case FormulaNode::Kind::Negate: {
                FormulaError e = FormulaError::None;
                const auto v = toNumber(eval(*n.children[0]), e);
                return v ? FormulaValue::fromNumber(-*v) : FormulaValue::fromError(e);
            }
            case FormulaNode::Kind::Percent: {
                FormulaError e = FormulaError::None;
                const auto v = toNumber(eval(*n.children[0]), e);
                return v ? FormulaValue::fromNumber(*v / 100) : FormulaValue::fromError(e);
            }
            case FormulaNode::Kind::Chain:
                return chain(n);
            case FormulaNode::Kind::Function:
                return function(n);
        }
        return FormulaValue::fromError(FormulaError::Value);
    }

    // Works a chain left to right, holding the value so far: one level of evaluation however
    // long the chain.
    FormulaValue chain(const FormulaNode& n) {
        FormulaValue value = eval(*n.children[0]);
        // Trace of 10-2-3: the value starts at 10, becomes 8, then 5. Operands after an error are
        // still evaluated, but binary() keeps the error on the left, so the first one in the chain
        // is the result.
        for (size_t i = 1; i < n.children.size(); ++i) {
            const Op op = opOf(n.operators[i - 1]);
            FormulaValue next = eval(*n.children[i]);
            // A run of "&" appends in place: copying the text so far at every link would take
            // time growing with the square of the length.
            if (op == Op::Concat && value.kind != ValueKind::Error &&
                next.kind != ValueKind::Error) {
                // Only the first link can find a value that is not yet text: 1&2&3 turns 1 into
                // "1", then appends to "12" and "123".
                if (value.kind != ValueKind::Text) value = FormulaValue::fromText(toText(value));
                value.text += toText(next);
                continue;
            }
            // An "&" with an error on either side also ends here, where binary() returns that
            // error.
            value = binary(op, value, next);
        }
        return value;
    }

    // The operator of a chain's link, told by its characters once (a comparison of the text
    // with each operator's would measure the literal every time).
    enum class Op { Concat, Eq, Ne, Lt, Gt, Le, Ge, Add, Sub, Mul, Div, Pow, Other };
    // Works on length and characters alone. Any operator added to a level of the parser needs a
    // case here as well, or it becomes Other and evaluates to #VALUE!.
    static Op opOf(const QString& op) {
        if (op.size() == 1) {
            switch (op[0].unicode()) {
                case u'&':
                    return Op::Concat;
                case u'=':
                    return Op::Eq;
                case u'<':
                    return Op::Lt;
                case u'>':
                    return Op::Gt;
                case u'+':
                    return Op::Add;
                case u'-':
                    return Op::Sub;
                case u'*':
                    return Op::Mul;
                case u'/':
                    return Op::Div;
                case u'^':
                    return Op::Pow;
                default:
                    return Op::Other;
            }
        }
        if (op.size() == 2 && op[1] == u'=')
            return op[0] == u'<' ? Op::Le : op[0] == u'>' ? Op::Ge : Op::Other;
        if (op.size() == 2 && op[0] == u'<' && op[1] == u'>') return Op::Ne;
        return Op::Other;
    }

    static FormulaValue binary(Op op, const FormulaValue& a, const FormulaValue& b) {
        // Errors are settled before any operator is looked at, and the left one wins: #N/A+#REF!
        // is #N/A. Neither toText nor compare therefore sees an error from here.
        if (a.kind == ValueKind::Error) return a;
        if (b.kind == ValueKind::Error) return b;
        switch (op) {
            case Op::Concat:
                return FormulaValue::fromText(toText(a) + toText(b));
            case Op::Eq:
                return FormulaValue::fromLogical(compare(a, b) == 0);
            case Op::Ne:
                return FormulaValue::fromLogical(compare(a, b) != 0);
            case Op::Lt:
                return FormulaValue::fromLogical(compare(a, b) < 0);
            case Op::Gt:
                return FormulaValue::fromLogical(compare(a, b) > 0);
            case Op::Le:
                return FormulaValue::fromLogical(compare(a, b) <= 0);
            case Op::Ge:
                return FormulaValue::fromLogical(compare(a, b) >= 0);
            default:
                break;
        }
        FormulaError e = FormulaError::None;
        // The remaining operators need two numbers. The left operand is converted first, so its
        // error is the one reported when both fail.
        const auto x = toNumber(a, e);
        if (!x) return FormulaValue::fromError(e);
        const auto y = toNumber(b, e);
        if (!y) return FormulaValue::fromError(e);
        switch (op) {
            case Op::Add:
                return numberOrError(*x + *y);
            case Op::Sub:
                return numberOrError(*x - *y);
            case Op::Mul:
                return numberOrError(*x * *y);
            case Op::Div:
                // Tested before dividing, because the infinite quotient would otherwise be
                // reported as #NUM!.
                if (*y == 0) return FormulaValue::fromError(FormulaError::DivZero);
                return numberOrError(*x / *y);
            case Op::Pow:
                // std::pow(0, 0) returns 1, so this case needs its own test. 0^-1 needs none: its
                // infinite result becomes #NUM! in numberOrError.
                if (*x == 0 && *y == 0) return FormulaValue::fromError(FormulaError::Num);
                return numberOrError(std::pow(*x, *y));
            default:
                return FormulaValue::fromError(FormulaError::Value);
        }
    }

    // Numbers sort before texts before logicals; texts compare without regard to case.
    static int compare(const FormulaValue& a, const FormulaValue& b) {
        // Gives numbers and empty cells rank 0, texts 1 and logicals 2. Values of different rank
        // are ordered by rank alone, so 5<"3" is TRUE: the text is not read as a number.
        auto rank = [](const FormulaValue& v) {
            switch (v.kind) {
                case ValueKind::Text:
                    return 1;
                case ValueKind::Logical:
                    return 2;
                default:
                    return 0;
            }
        };
        const int ra = rank(a), rb = rank(b);
        if (ra != rb) {
            // An empty cell compares as "" against text and as 0 against numbers.
            if (a.kind == ValueKind::Empty && rb == 1) return b.text.isEmpty() ? 0 : -1;
            if (b.kind == ValueKind::Empty && ra == 1) return a.text.isEmpty() ? 0 : 1;
            return ra < rb ? -1 : 1;
        }
        // The result may be any negative or positive number, not just -1 or 1, so callers may test
        // only its sign.
        if (ra == 1) return QString::compare(a.text, b.text, Qt::CaseInsensitive);
        // Numbers are compared exactly, with no tolerance: 0.1+0.2=0.3 is FALSE although both
        // sides look the same as text.
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    }

    // Collects the numbers of the arguments for the aggregate functions: numbers in ranges
    // count, text and empty cells in ranges are skipped, scalar arguments must be numbers.
    bool collect(const FormulaNode& n, std::vector<double>& out, FormulaError& error) {
        // A single reference is treated like a range of one cell. With a text in A1, SUM(A1) is
        // therefore 0, while A1+0 is #VALUE!.
        for (const auto& child : n.children) {
            if (child->kind == FormulaNode::Kind::Range ||
                child->kind == FormulaNode::Kind::Reference) {
                CellRange r;
                if (!place(*child, r)) {
                    error = FormulaError::Ref;
                    return false;
                }
                for (int32_t row = r.row1; row <= r.row2; ++row)
                    for (int32_t col = r.column1; col <= r.column2; ++col) {
                        const FormulaValue v = m_read(row, col);
                        // The first error found, in argument order and then row by row, ends the
                        // collection and becomes the result of the function.
                        if (v.kind == ValueKind::Error) {
                            error = v.error;
                            return false;
                        }
                        // Logicals in cells are skipped along with texts, whereas a logical
                        // written as an argument is converted to a number below.
                        if (v.kind == ValueKind::Number) out.push_back(v.number);
                    }
                continue;
            }
            const auto v = toNumber(eval(*child), error);
            if (!v) return false;
            out.push_back(*v);
        }
        return true;
    }

    // The order of the groups matters. The aggregates come first because they need their range
    // arguments unevaluated, then IF because it must evaluate just one branch; what remains has
    // all its arguments turned into numbers up front.
    FormulaValue function(const FormulaNode& n) {
        const QString& name = n.text;
        const size_t argc = n.children.size();
        if (name == u"SUM" || name == u"AVERAGE" || name == u"MIN" || name == u"MAX" ||
            name == u"COUNT") {
            std::vector<double> values;
            FormulaError e = FormulaError::None;
            if (name == u"COUNT") {
                // COUNT never fails: it counts the numbers among its arguments.
                double count = 0;
                for (const auto& child : n.children) {
                    if (child->kind == FormulaNode::Kind::Range ||
                        child->kind == FormulaNode::Kind::Reference) {
                        CellRange r;
                        // A reference whose cells were deleted: there is nothing to count.
                        if (!place(*child, r)) return FormulaValue::fromError(FormulaError::Ref);
                        for (int32_t row = r.row1; row <= r.row2; ++row)
                            for (int32_t col = r.column1; col <= r.column2; ++col)
                                if (m_read(row, col).kind == ValueKind::Number) ++count;
                    } else if (child->kind == FormulaNode::Kind::Error &&
                               child->error == FormulaError::Ref) {
                        // A reference whose cells were deleted: there is nothing to count.
                        return FormulaValue::fromError(FormulaError::Ref);
                    } else {
                        // An argument that evaluates to a text or an error is simply not counted:
                        // COUNT(1,"2",1/0) is 1.
                        const FormulaValue v = eval(*child);
                        if (v.kind == ValueKind::Number || v.kind == ValueKind::Logical) ++count;
                    }
                }
                return FormulaValue::fromNumber(count);
            }
            if (!collect(n, values, e)) return FormulaValue::fromError(e);
            if (name == u"SUM") {
                double s = 0;
                for (double v : values) s += v;
                return numberOrError(s);
            }
            if (name == u"AVERAGE") {
                // No numbers at all means a division by zero for AVERAGE, while SUM gives 0 for
                // the same arguments, as do MIN and MAX.
                if (values.empty()) return FormulaValue::fromError(FormulaError::DivZero);
                double s = 0;
                for (double v : values) s += v;
                return numberOrError(s / double(values.size()));
            }
            if (values.empty()) return FormulaValue::fromNumber(0);
            // Starting from the first value rather than from 0 keeps lists of one sign right:
            // MAX(-3,-1) is -1.
            double m = values[0];
            for (double v : values) m = name == u"MIN" ? std::min(m, v) : std::max(m, v);
            return FormulaValue::fromNumber(m);
        }
        if (name == u"IF") {
            if (argc < 2 || argc > 3) return FormulaValue::fromError(FormulaError::Value);
            const FormulaValue c = eval(*n.children[0]);
            if (c.kind == ValueKind::Error) return c;
            FormulaError e = FormulaError::None;
            // The condition is read as a number, so a text that is one can serve, and any other
            // text gives #VALUE!.
            const auto truth = toNumber(c, e);
            if (!truth) return FormulaValue::fromError(e);
            // Only the chosen branch is evaluated. IF(A1=0,0,1/A1) relies on it: with A1 at 0 the
            // division is never carried out.
            if (*truth != 0) return eval(*n.children[1]);
            return argc == 3 ? eval(*n.children[2]) : FormulaValue::fromLogical(false);
        }
        // Arguments are evaluated before the name is checked, so an unknown function with a
        // failing argument reports the argument's error: FOO(1/0) is #DIV/0!.
        std::vector<double> args;
        for (const auto& child : n.children) {
            FormulaError e = FormulaError::None;
            const auto v = toNumber(eval(*child), e);
            if (!v) return FormulaValue::fromError(e);
            args.push_back(*v);
        }
        // Guards the access to args as well as the count. A known name with the wrong number of
        // arguments matches none of the tests and falls through to the last return.
        auto need = [&](size_t lo, size_t hi) { return argc >= lo && argc <= hi; };
        if (name == u"ABS" && need(1, 1)) return FormulaValue::fromNumber(std::fabs(args[0]));
        if (name == u"SQRT" && need(1, 1)) {
            // SQRT and LN return through fromNumber, without the finite check of numberOrError, so
            // arguments outside their domain must be caught beforehand.
            if (args[0] < 0) return FormulaValue::fromError(FormulaError::Num);
            return FormulaValue::fromNumber(std::sqrt(args[0]));
        }
        if (name == u"LN" && need(1, 1)) {
            if (args[0] <= 0) return FormulaValue::fromError(FormulaError::Num);
            return FormulaValue::fromNumber(std::log(args[0]));
        }
        if (name == u"LOG" && need(1, 2)) {
            // A base of 1 has the logarithm 0 and would divide by zero. LOG(8,2) is ln 8 / ln 2,
            // about 3; with one argument the base is 10.
            const double base = argc == 2 ? args[1] : 10.0;
            if (args[0] <= 0 || base <= 0 || base == 1)
                return FormulaValue::fromError(FormulaError::Num);
            if (argc == 1) return FormulaValue::fromNumber(std::log10(args[0]));
            return numberOrError(std::log(args[0]) / std::log(base));
        }
        if (name == u"EXP" && need(1, 1)) return numberOrError(std::exp(args[0]));
        if (name == u"ROUND" && need(2, 2)) {
            // Fractions of the digit count are dropped towards zero, so 2.9 counts as 2 and -1.5
            // as -1. The limit of 300 comes before the cast to int and keeps the power of ten in
            // roundDigits finite and above zero.
            const double d = std::trunc(args[1]);
            if (std::fabs(d) > 300) return FormulaValue::fromError(FormulaError::Num);
            return numberOrError(roundDigits(args[0], int(d)));
        }
        // Tells a wrong argument count, #VALUE!, from an unknown name, #NAME?. A new numeric
        // function has to be added here and in knownFunction, besides its own test above.
        static const QStringList known = {QStringLiteral("ABS"), QStringLiteral("SQRT"),
                                          QStringLiteral("LN"),  QStringLiteral("LOG"),
                                          QStringLiteral("EXP"), QStringLiteral("ROUND")};
        return FormulaValue::fromError(known.contains(name) ? FormulaError::Value
                                                            : FormulaError::Name);
    }

public:
    // Must list every name that function() handles; knownParts uses it to judge a formula without
    // evaluating it. The comparison is by exact case, which fits the upper-case names the parser
    // stores.
    static bool knownFunction(const QString& name) {
        static const QStringList names = {
            QStringLiteral("SUM"), QStringLiteral("AVERAGE"), QStringLiteral("MIN"),
            QStringLiteral("MAX"), QStringLiteral("COUNT"),   QStringLiteral("IF"),
            QStringLiteral("ABS"), QStringLiteral("SQRT"),    QStringLiteral("LN"),
            QStringLiteral("LOG"), QStringLiteral("EXP"),     QStringLiteral("ROUND")};
        return names.contains(name);
    }

private:
    // Where a reference stands now; false when its cells were deleted.
    bool place(const FormulaNode& n, CellRange& r) const {
        // Falls back to the range as written when there is no list, or when the list has no entry
        // for this reference.
        if (!m_references || n.referenceIndex < 0 ||
            size_t(n.referenceIndex) >= m_references->size()) {
            r = n.range;
            return true;
        }
        const FormulaReference& held = (*m_references)[size_t(n.referenceIndex)];
        if (held.deleted) return false;
        // The held reference is asked for its range as seen from the formula's own cell, which is
        // why the evaluator carries that row and column.
        r = held.at(m_row, m_column);
        return true;
    }

    const CellReader& m_read;
    const std::vector<FormulaReference>* m_references = nullptr;
    int32_t m_row = 0, m_column = 0;
};

// Tells errors the user typed from errors the parser made. "#N/A+1" is accepted because its error
// text stands in the source; "1+" parses to #NAME?, which does not occur in the source, so it is
// refused. #CIRC! is refused even when typed.
bool knownParts(const FormulaNode& n, const QString& source) {
    if (n.kind == FormulaNode::Kind::Function && !Evaluator::knownFunction(n.text)) return false;
    if (n.kind == FormulaNode::Kind::Error &&
        (n.error == FormulaError::Circular ||
         !source.contains(formulaErrorText(n.error), Qt::CaseInsensitive)))
        return false;
    return std::all_of(n.children.begin(), n.children.end(),
                       [&](const auto& child) { return knownParts(*child, source); });
}

// Visits children from left to right, so the ranges come out in text order, one for each reference
// and with repeats kept.
void gatherReferences(const FormulaNode& n, std::vector<CellRange>& out) {
    if (n.kind == FormulaNode::Kind::Reference || n.kind == FormulaNode::Kind::Range)
        out.push_back(n.range);
    for (const auto& c : n.children) gatherReferences(*c, out);
}

}  // namespace

// Never returns null. The source is expected without the leading "=" of a cell entry: the parser
// would meet an operator where an operand belongs and answer #NAME?.
std::shared_ptr<const FormulaNode> parseFormula(const QString& source) {
    Parser parser(tokenize(source));
    return parser.parse();
}

FormulaValue evaluateFormula(const FormulaNode& node, const CellReader& read) {
    Evaluator evaluator(read);
    return evaluator.eval(node);
}

// The references must come from the same source as the tree, since nodes find their entry by
// position. row and column are those of the cell that holds the formula.
FormulaValue evaluateFormula(const FormulaNode& node, const CellReader& read,
                             const std::vector<FormulaReference>& references, int32_t row,
                             int32_t column) {
    Evaluator evaluator(read, &references, row, column);
    return evaluator.eval(node);
}

// source must be the text this tree was parsed from, because typed error constants are searched
// for in it.
bool formulaIsKnown(const FormulaNode& node, const QString& source) {
    return knownParts(node, source);
}

// Gives the ranges as the formula states them, not where held references may have moved to.
std::vector<CellRange> formulaReferences(const FormulaNode& node) {
    std::vector<CellRange> out;
    gatherReferences(node, out);
    return out;
}

namespace {

// Rows and columns of a range in order; the "$" signs go with the row or column they stood
// before, as the parser takes them.
void putCornersInOrder(ReferenceSpan& span) {
    if (span.range.row1 > span.range.row2) {
        std::swap(span.range.row1, span.range.row2);
        std::swap(span.absRow1, span.absRow2);
    }
    if (span.range.column1 > span.range.column2) {
        std::swap(span.range.column1, span.range.column2);
        std::swap(span.absColumn1, span.absColumn2);
    }
}

}  // namespace

// Works on tokens alone, so it also finds references in a text that does not parse as a formula. A
// cell name inside quotes is part of a Text token and is not reported. For a formula that parses,
// the position in the result equals the referenceIndex of the node.
std::vector<ReferenceSpan> referenceSpans(const QString& source) {
    const std::vector<Token> tokens = tokenize(source);
    std::vector<ReferenceSpan> out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind != Token::Kind::Reference) continue;
        ReferenceSpan span;
        span.start = t.start;
        span.length = t.length;
        span.range = CellRange{t.row, t.column, t.row, t.column};
        span.absRow1 = span.absRow2 = t.absRow;
        span.absColumn1 = span.absColumn2 = t.absColumn;
        // A range is two references joined by a colon, as the parser takes it.
        if (i + 2 < tokens.size() && tokens[i + 1].kind == Token::Kind::Colon &&
            tokens[i + 2].kind == Token::Kind::Reference) {
            const Token& end = tokens[i + 2];
            span.isRange = true;
            // Runs from the start of the first corner to the end of the second, including the
            // colon and any spaces around it, so that a replacement covers the whole range.
            span.length = end.start + end.length - t.start;
            span.range.row2 = end.row;
            span.range.column2 = end.column;
            span.absRow2 = end.absRow;
            span.absColumn2 = end.absColumn;
            // Together with the loop's own step this passes over the colon and the second corner,
            // which would otherwise be reported again as a single reference.
            i += 2;
        }
        putCornersInOrder(span);
        out.push_back(span);
    }
    return out;
}

// The second corner is written only for a range, and isRange decides that rather than the corners:
// A1:A1 keeps its colon.
QString referenceText(const ReferenceSpan& r) {
    const auto corner = [](int32_t row, int32_t column, bool absRow, bool absColumn) {
        return (absColumn ? QStringLiteral("$") : QString()) + columnLetters(column) +
               (absRow ? QStringLiteral("$") : QString()) + QString::number(row);
    };
    QString text = corner(r.range.row1, r.range.column1, r.absRow1, r.absColumn1);
    if (r.isRange) text += u':' + corner(r.range.row2, r.range.column2, r.absRow2, r.absColumn2);
    return text;
}

// Calls change for each reference in text order with a copy it may edit; a false return replaces
// the reference by #REF!. All text between references is copied character for character, so
// spacing, case and quoted texts survive.
QString rewriteReferences(const QString& source,
                          const std::function<bool(ReferenceSpan& reference)>& change) {
    QString out;
    // End of the part of source already carried over to out.
    int copied = 0;
    for (const ReferenceSpan& before : referenceSpans(source)) {
        ReferenceSpan after = before;
        const bool kept = change(after);
        // A reference whose range is unchanged keeps its original spelling, such as "b2:a1".
        // Nothing is copied yet: the text is picked up with the next gap or with the tail. An edit
        // of the "$" flags alone therefore has no effect.
        if (kept && after.range == before.range) continue;
        out += QStringView(source).mid(copied, before.start - copied);
        // change may leave the corners crossed, so they are put in order before the text is
        // written.
        if (kept) putCornersInOrder(after);
        out += kept ? referenceText(after) : QStringLiteral("#REF!");
        copied = before.start + before.length;
    }
    // Still 0 only if no reference was rewritten, because a rewritten one ends past the first
    // character.
    if (copied == 0) return source;
    out += QStringView(source).mid(copied);
    return out;
}

std::vector<FormulaReference> heldReferences(const QString& source, int32_t row, int32_t column) {
    return heldReferences(referenceSpans(source), row, column);
}

// Replaces each reference by a control character, 1 for a cell and 2 for a range, so formulas that
// differ only in their references get the same shape: "A1*2" and "C7*2" do. The spans must belong
// to source and be in text order.
QString formulaShape(const QString& source, const std::vector<ReferenceSpan>& spans) {
    QString shape;
    shape.reserve(source.size());
    int copied = 0;
    for (const ReferenceSpan& span : spans) {
        shape += QStringView(source).mid(copied, span.start - copied);
        shape += span.isRange ? QChar(2) : QChar(1);
        copied = span.start + span.length;
    }
    shape += QStringView(source).mid(copied);
    return shape;
}

// Keeps one entry for each span, in the same order, so that the index given by the parser selects
// the right entry.
std::vector<FormulaReference> heldReferences(const std::vector<ReferenceSpan>& spans, int32_t row,
                                             int32_t column) {
    std::vector<FormulaReference> held;
    held.reserve(spans.size());
    for (const ReferenceSpan& span : spans) {
        FormulaReference r;
        r.absRow1 = span.absRow1;
        r.absColumn1 = span.absColumn1;
        r.absRow2 = span.absRow2;
        r.absColumn2 = span.absColumn2;
        r.isRange = span.isRange;
        // Remembers the range as it stands in the text; heldFormulaText compares with it to see
        // whether the reference has moved.
        r.entered = span.range;
        r.place(span.range, row, column);
        held.push_back(r);
    }
    return held;
}

QString heldFormulaText(const QString& source, const std::vector<FormulaReference>& references,
                        int32_t row, int32_t column) {
    // When no reference has moved or been deleted, the source is returned as typed. This also
    // covers a formula without references.
    const bool asEntered = std::all_of(references.begin(), references.end(), [&](const auto& r) {
        return !r.deleted && r.at(row, column) == r.entered;
    });
    if (asEntered) return source;
    // Pairs the references with the spans by position, so change must be called exactly once for
    // each span and in order, as rewriteReferences does. Spans beyond the end of the list stay as
    // written.
    size_t next = 0;
    return rewriteReferences(source, [&](ReferenceSpan& span) {
        if (next >= references.size()) return true;
        const FormulaReference& r = references[next++];
        if (r.deleted) return false;
        span.range = r.at(row, column);
        return true;
    });
}

// Moves the relative parts of each reference and leaves those with "$": "A1+$B$2" shifted by two
// rows and one column becomes "B3+$B$2". A corner that is no valid cell afterwards turns the whole
// reference into #REF!.
QString shiftFormula(const QString& source, int32_t rowOffset, int32_t columnOffset) {
    return rewriteReferences(source, [&](ReferenceSpan& r) {
        CellRange& c = r.range;
        if (!r.absRow1) c.row1 += rowOffset;
        // A range with one fixed row can turn over: A1:A$3 moved down by 5 has the rows 6 and 3,
        // which rewriteReferences puts in order as A$3:A6.
        if (!r.absRow2) c.row2 += rowOffset;
        if (!r.absColumn1) c.column1 += columnOffset;
        if (!r.absColumn2) c.column2 += columnOffset;
        return isValidCell(c.row1, c.column1) && isValidCell(c.row2, c.column2);
    });
}

// The one source of error spellings: the tokenizer, formulaErrorFromText and knownParts all
// compare against these texts, so a changed text changes what can be typed as well.
QString formulaErrorText(FormulaError error) {
    switch (error) {
        case FormulaError::None:
            return QString();
        case FormulaError::DivZero:
            return QStringLiteral("#DIV/0!");
        case FormulaError::Value:
            return QStringLiteral("#VALUE!");
        case FormulaError::Ref:
            return QStringLiteral("#REF!");
        case FormulaError::Name:
            return QStringLiteral("#NAME?");
        case FormulaError::Num:
            return QStringLiteral("#NUM!");
        case FormulaError::NA:
            return QStringLiteral("#N/A");
        case FormulaError::Circular:
            return QStringLiteral("#CIRC!");
    }
    return QString();
}

// Compares the whole text without regard to case and answers None when nothing matches, which
// primary() takes as an unknown name.
FormulaError formulaErrorFromText(const QString& text) {
    for (int e = int(FormulaError::DivZero); e <= int(FormulaError::Circular); ++e)
        if (text.compare(formulaErrorText(FormulaError(e)), Qt::CaseInsensitive) == 0)
            return FormulaError(e);
    return FormulaError::None;
}

QString columnLetters(int32_t column) {
    QString s;
    while (column > 0) {
        // Letters count from 1 to 26 with no zero, hence the minus 1 in both steps. For 28, r is 1
        // and gives "B", the column becomes 1 and gives "A", so the result is "AB"; 26 gives "Z"
        // and stops. A column of 0 or less gives an empty text.
        const int32_t r = (column - 1) % 26;
        s.prepend(QChar(u'A' + r));
        column = (column - 1) / 26;
    }
    return s;
}

int32_t columnFromLetters(const QString& letters) {
    // Three letters reach at most 18278 for "ZZZ", so the sum below can't overflow.
    if (letters.isEmpty() || letters.size() > 3) return 0;
    int32_t column = 0;
    for (QChar c : letters) {
        if (!isLetter(c)) return 0;
        // The inverse of columnLetters: "AB" gives 1, then 1 * 26 + 2 = 28. Lower-case letters
        // count the same.
        column = column * 26 + (c.toUpper().unicode() - u'A' + 1);
    }
    // 0 stands for no such column, since valid ones start at 1.
    return column <= kMaxColumns ? column : 0;
}

}  // namespace korvane::platform::grid
