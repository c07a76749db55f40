// Keeps the package library non-empty until its first real sources land.
namespace package {}
