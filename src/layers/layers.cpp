// Layers and masks library.
