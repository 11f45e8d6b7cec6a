#pragma once

// What a number field stands for: a delay ("gap") or a repeat count
// ("forLoop"). Shared by the kit's number input and the macro editors'.
enum class ViewType { gap = 0, forLoop = 1 };
