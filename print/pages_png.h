// The PNG pages: each page's image compressed on other threads while the next pages
// are drawn, and written into its own file in page order.
#pragma once

namespace pages {

// The page now drawn handed over to be compressed and written.
void QueuePngPage();
// Writes every page still pending, oldest first.
void WritePendingPngs();

}  // namespace pages
