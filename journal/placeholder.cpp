// Keeps the journal library non-empty until its first real sources land.
namespace journal {}
