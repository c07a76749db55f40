// Keeps the ui library non-empty until its first real sources land.
namespace ui {}
