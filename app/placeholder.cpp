// Keeps the app library non-empty until its first real sources land.
namespace app {}
