// Keeps each platform library non-empty while its folder has no sources yet.
