// hand_over_command_reader_fuzz.cpp: fuzz target for the command text that a second start hands
// over: its frame encoded and decoded again, the acceptance check and the reading of the
// command's form and path; and the frame of a command's result that the instance sends back.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <cstdlib>

#include "platform/instance/single_instance.h"
#include "shell/shell_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 40000) return 0;
    namespace in = korvane::platform::instance;
    namespace sh = korvane::shell;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // A raw frame, as anything that connects may send.
    const in::DecodedCommand raw = in::DecodeCommand(bytes);
    if (raw.ok) sh::IsAcceptableHandOver(raw.text);
    bool complete = false;
    in::DecodeResult(bytes, complete);
    // The text as a second start sends it: every character arrives.
    const QString text = QString::fromUtf8(bytes);
    const in::DecodedCommand decoded = in::DecodeCommand(in::EncodeCommand(text));
    if (text.toUtf8().size() <= 32 * 1024 && (!decoded.ok || decoded.text != text)) std::abort();
    const in::CommandResult result = in::DecodeResult(in::EncodeResult(1, text), complete);
    if (text.toUtf8().size() <= 32 * 1024 && (!result.received || result.message != text))
        std::abort();
    if (!decoded.ok) return 0;
    sh::IsAcceptableHandOver(decoded.text);
    const sh::ParsedCommand command = sh::ParseCommandText(decoded.text);
    // The path is the text's own, no character of it dropped.
    if (!decoded.text.contains(command.path)) std::abort();
    if (command.form == sh::CommandForm::Empty && !decoded.text.trimmed().isEmpty()) std::abort();
    sh::ConvertTargetPath(command.path);
    return 0;
}
