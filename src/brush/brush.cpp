// Brush engine library.
