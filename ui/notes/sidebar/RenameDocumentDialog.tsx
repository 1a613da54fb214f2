import NameDialog from '../../core/NameDialog';

interface RenameDocumentDialogProps {
  initialName: string;
  onConfirm: (newName: string) => void;
  onCancel: () => void;
}

/** Asks for a document's new name; Enter confirms and Escape cancels. */
export default function RenameDocumentDialog({
  initialName,
  onConfirm,
  onCancel,
}: RenameDocumentDialogProps) {
  return (
    <NameDialog
      titleId="rename-document-title"
      title="重命名文档"
      initialText={initialName}
      keyboard
      onConfirm={onConfirm}
      onCancel={onCancel}
    />
  );
}
