#pragma once

// Alignment of the lines of a text layer; the order is the number handed to the text layout.
enum class LayerTextAlign { Left, Center, Right };
