// Every section of the main layout, registered with the frame by loading its module.
import '../account/accountSection';
import '../chat/chatSection';
import '../notes/notesSection';
