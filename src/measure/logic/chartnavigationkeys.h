#pragma once

// What a key pressed on a focused chart does: the step of the navigation
// button it stands for, or nothing.
enum class ChartKeyCommand { None, ZoomIn, ZoomOut, Reset, Left, Down, Up, Right };

// "+" (also "=", the same key without Shift on many layouts) zooms in, "-"
// zooms out, Home resets and the arrow keys scroll like the arrow buttons.
// key is a Qt::Key value.
ChartKeyCommand chartKeyCommand(int key);
