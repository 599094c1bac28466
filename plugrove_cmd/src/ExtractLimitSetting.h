#pragma once

/// Whether PLUGROVE_MAX_EXTRACTED_BYTES is unset, empty, or a positive decimal number of bytes that fits in
/// 64 bits: the rule by which the core library refuses every command it runs. Commands that run without the
/// core library check it with this.
bool ExtractLimitSettingValid();
