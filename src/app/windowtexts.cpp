/*
 * Turns English message lines into Japanese by matching them against tables of regular
 * expressions. Both entry points go through Apply, where the first matching form supplies the
 * Japanese and captured parts such as addresses, numbers and field names are carried into it. A
 * line about a lost TCP link is taken apart first, because the reason inside it has a table of its
 * own.
 */
#include "app/windowtexts.h"

#include <QRegularExpression>

#include <array>

namespace {
// The pattern is a regular expression, so a literal bracket needs a double backslash in the
// source; in the window form only markers such as \1 are special.
struct Form {
    const char* pattern;  // the whole English text
    const char* window;   // its window form; \1, \2 ... take the captured parts
};

QString Apply(const QString& text, const Form* forms, size_t count)
{
    for (size_t k = 0; k < count; ++k) {
        // The anchors keep a form from matching inside a longer message. A pattern with a bare |
        // would need a group of its own, or each anchor would bind to one side only.
        const QRegularExpression re(QStringLiteral("^") + QString::fromUtf8(forms[k].pattern) + QStringLiteral("$"));
        const QRegularExpressionMatch m = re.match(text);
        if (!m.hasMatch())
            continue;
        QString out = QString::fromUtf8(forms[k].window);
        // Counting down replaces a marker such as \10 before \1 could take its first two
        // characters.
        for (int group = m.lastCapturedIndex(); group >= 1; --group)
            out.replace(QStringLiteral("\\%1").arg(group), m.captured(group));
        return out;
    }
    return text;
}

// Why a connection went, as the transports say it.
const std::array<Form, 3> LossReasons{{
    {"the board closed the connection", "ボードが接続を閉じました"},
    {"the last peer left", "接続していたボードが切断しました"},
    {"the peer sent no good frame within (\\d+) ms of a request", "接続した相手が要求から \\1 ms 以内に正しいフレームを送りませんでした"},
}};

// The first match wins, so a broad pattern belongs below a narrower one it also covers. Parts may
// change places: "(illegal value at offset 12)" gives \1 = illegal value and \2 = 12, and the 12
// is shown first.
const std::array<Form, 23> FileReasons{{
    {"not a regular file", "通常のファイルではありません"},
    {"the file is read-only", "ファイルは読み取り専用です"},
    {"larger than 1 MiB \\((\\d+) bytes\\)", "1 MiB を超えています（\\1 バイト）"},
    {"not a JSON document \\((.*) at offset (\\d+)\\)", "JSON の文書ではありません（\\2 バイト目: \\1）"},
    {"not a JSON object", "JSON のオブジェクトではありません"},
    {"(.+): duplicate field", "\\1: 同じ項目が二度あります"},
    {"(.+): missing", "\\1: ありません"},
    {"(.+): unknown field", "\\1: 知らない項目です"},
    {"(.+): must be an object", "\\1: オブジェクトでなければなりません"},
    {"(.+): must be a text", "\\1: 文字列でなければなりません"},
    {"(.+): must be true or false", "\\1: true か false でなければなりません"},
    {"(.+): must be a whole number from (-?\\d+) to (\\d+)", "\\1: \\2 から \\3 の整数でなければなりません"},
    {"(.+): must be a hex number 0x0 to 0x(\\w+)", "\\1: 0x0 から 0x\\2 の 16 進数でなければなりません"},
    {"(.+): must be a dotted address such as 192\\.168\\.1\\.10",
     "\\1: 192.168.1.10 のようなドット区切りのアドレスでなければなりません"},
    {"(.+): must be (\\d+) hex bytes such as (.+)", "\\1: \\3 のような \\2 バイトの 16 進数でなければなりません"},
    {"(.+): must be hex bytes without separators such as \"41FF42\"",
     "\\1: \"41FF42\" のように区切りのない 16 進のバイト列でなければなりません"},
    {"(.+): differs from (.+); give only one of them", "\\1: \\2 と違います。どちらか一方だけにしてください"},
    {"(.+): has control characters \\(.*\\); give such bytes as (.+)",
     "\\1: 制御文字があります（U+0000～U+001F、U+007F）。そのようなバイトは \\2 で書いてください"},
    {"(.+): has characters code page 932 \\(Shift_JIS\\) cannot hold",
     "\\1: コードページ932（Shift_JIS）で表せない文字があります"},
    {"(.+): is (\\d+) bytes in code page 932; the board keeps at most (\\d+)",
     "\\1: コードページ932で \\2 バイトあります。ボードが保持できるのは \\3 バイトまでです"},
    {"interface: ble cannot be written: .*",
     "interface: ble は書き込めません。保存は BlueTooth インターフェースを \"bluetooth\"（SPP）として書き込みます"},
    {"(.+): must be one of (.+)", "\\1: \\2 のいずれかでなければなりません"},
    {"(.+): must be \"(.+)\"", "\\1: \"\\2\" でなければなりません"},
}};
}  // namespace

QString WindowNoticeLine(const QString& line)
{
    static const QRegularExpression lost(QStringLiteral("^NG: TCP link to the board lost \\((.*)\\): (.*)$"));
    // An unknown reason stays as it came inside the Japanese line. Passing both values to one
    // arg() call keeps a % sequence in the first from being taken for a place marker.
    if (const auto m = lost.match(line); m.hasMatch())
        return QStringLiteral("NG: ボードとの TCP 接続が切れました（%1）: %2")
            .arg(m.captured(1), Apply(m.captured(2), LossReasons.data(), LossReasons.size()));
    const std::array<Form, 3> notices{{
        {"TCP link to the board is back \\((.*)\\)", "ボードとの TCP 接続が戻りました（\\1）"},
        {"NG: COM Port closed: the device was disconnected \\((.*)\\)",
         "NG: COM ポートを閉じました: デバイスが取り外されました（\\1）"},
        {"NG: TCP connection from (.*) refused: (.*) is connected \\(one peer at a time\\)",
         "NG: \\1 からの TCP 接続を断りました: \\2 が接続しています（接続できるのは一度に 1 台です）"},
    }};
    return Apply(line, notices.data(), notices.size());
}

QString WindowConfigFileReason(const QString& reason)
{
    return Apply(reason, FileReasons.data(), FileReasons.size());
}
