// Qt implementations of the platform hooks.
