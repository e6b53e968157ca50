// Placeholder unit for a family library that has no sources yet.
